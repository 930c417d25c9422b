#!/usr/bin/python3
"""How well --import --dither keeps a picture, beside ImageMagick, Pillow and
libimagequant reducing the same image to the same 16 colours in the same run.

Usage: bench/import_quality.py PAINT16 [WORK_DIR]

Every tool gets the same 549x359 image on white, so that only the reduction
differs. Each result and the image are blurred by 1 px (a Gaussian of sigma
1, in linear light), which is how dithering is seen, and compared: the mean
CIEDE2000 and the SSIM of CIE lightness. Two figures say what a viewer meets
first: the spill (pixels that are not white outside a saturated square on
white, and how far the farthest lies) and the grain (the spread of
lightness after the blur over a flat dark colour). A tool that is not
installed is left out. Needs numpy, Pillow and scikit-image."""

import ctypes
import ctypes.util
import os
import shutil
import subprocess
import sys
import tempfile

try:
    import numpy as np
    from PIL import Image
    from scipy import ndimage
    from skimage import color, data, metrics
except ImportError as missing:
    print(f'import quality: skipped, {missing.name} is not installed (python3-skimage, python3-pil)')
    sys.exit(0)

W, H = 549, 359
PALETTE = [(0, 0, 0), (0, 0, 170), (0, 170, 0), (0, 170, 170), (170, 0, 0), (170, 0, 170), (170, 85, 0),
           (170, 170, 170), (85, 85, 85), (85, 85, 255), (85, 255, 85), (85, 255, 255), (255, 85, 85),
           (255, 85, 255), (255, 255, 85), (255, 255, 255)]
SQUARE = (74, 29, 473, 328)  # the saturated square, inclusive


def to_linear(srgb):
    c = srgb / 255.0
    return np.where(c <= 0.04045, c / 12.92, ((c + 0.055) / 1.055) ** 2.4)


def to_srgb(light):
    c = np.clip(light, 0, 1)
    return 255 * np.where(c <= 0.0031308, c * 12.92, 1.055 * c ** (1 / 2.4) - 0.055)


def on_white(image):
    """An RGB(A) image fitted into the picture, its shape kept, centred on white."""
    image = image.convert('RGBA')
    scale = min(W / image.width, H / image.height, 1)
    size = (max(1, round(image.width * scale)), max(1, round(image.height * scale)))
    image = image.resize(size, Image.LANCZOS, reducing_gap=None) if size != image.size else image
    page = Image.new('RGBA', (W, H), (255, 255, 255, 255))
    page.alpha_composite(image, ((W - size[0]) // 2, (H - size[1]) // 2))
    return np.asarray(page.convert('RGB'), dtype=np.float64)


def generated():
    x = np.linspace(0, 1, W)[None, :, None]
    y = np.linspace(0, 1, H)[:, None, None]
    hue = np.concatenate([np.clip(np.abs(((x * 6 + k) % 6) - 3) - 1, 0, 1) for k in (0, 4, 2)], axis=2)
    gradient = 255 * (hue * (1 - y) + y * (1 - x))  # hues to grey, grey to white and black
    grey = np.repeat(255 * x, H, axis=0).repeat(3, axis=2)
    square = np.full((H, W, 3), 255.0)
    square[SQUARE[1]:SQUARE[3] + 1, SQUARE[0]:SQUARE[2] + 1] = (255, 0, 0)
    navy = np.full((H, W, 3), 255.0)
    navy[40:320, 60:490] = (30, 50, 90)
    yy, xx = np.mgrid[0:H, 0:W]
    checker = np.where(((xx // 8 + yy // 8) % 2 == 0)[..., None], (255, 200, 0), (0, 60, 160)).astype(np.float64)
    return {'gradient': gradient, 'grey ramp': grey, 'red square': square, 'navy': navy, 'checkerboard': checker}


def photos():
    out = {}
    for name in ('astronaut', 'camera', 'chelsea', 'coffee', 'hubble_deep_field', 'logo', 'rocket',
                 'motorcycle_left', 'immunohistochemistry', 'retina', 'text', 'page', 'coins', 'moon', 'clock',
                 'colorwheel', 'brick', 'cell'):
        try:
            image = getattr(data, name)()
        except Exception:  # not shipped in this version
            continue
        out[name] = on_white(Image.fromarray(image))
    return out


def save(rgb, path):
    Image.fromarray(np.clip(np.rint(rgb), 0, 255).astype(np.uint8)).save(path)


def palette_image():
    p = Image.new('P', (16, 1))
    p.putpalette([v for c in PALETTE for v in c] + [0] * (768 - 48))
    p.putdata(range(16))
    return p


def run_paint16(paint16, src, work):
    subprocess.run([paint16, '--import', src, 'pic', '--dither'], cwd=work, check=True)
    subprocess.run([paint16, '--export', 'pic', 'out.png'], cwd=work, check=True)
    return np.asarray(Image.open(os.path.join(work, 'out.png')).convert('RGB'), dtype=np.float64)


def run_imagemagick(src, work):
    convert = '/usr/bin/convert'
    palette_image().convert('RGB').save(os.path.join(work, 'palette.png'))
    out = os.path.join(work, 'im.png')
    subprocess.run([convert, src, '-dither', 'FloydSteinberg', '-remap', os.path.join(work, 'palette.png'), out],
                   check=True)
    return np.asarray(Image.open(out).convert('RGB'), dtype=np.float64)


def run_pillow(src, _work):
    image = Image.open(src).convert('RGB')
    return np.asarray(image.quantize(palette=palette_image(), dither=Image.Dither.FLOYDSTEINBERG).convert('RGB'),
                      dtype=np.float64)


LIQ = None


def run_libimagequant(src, _work):
    """libimagequant with the 16 colours fixed and full dithering."""
    liq = LIQ
    rgba = np.ascontiguousarray(np.asarray(Image.open(src).convert('RGBA'), dtype=np.uint8))
    attr = liq.liq_attr_create()
    liq.liq_set_max_colors(attr, 16)
    image = liq.liq_image_create_rgba(attr, rgba.ctypes.data_as(ctypes.c_void_p), W, H, ctypes.c_double(0))

    class Color(ctypes.Structure):
        _fields_ = [('r', ctypes.c_ubyte), ('g', ctypes.c_ubyte), ('b', ctypes.c_ubyte), ('a', ctypes.c_ubyte)]

    for c in PALETTE:
        liq.liq_image_add_fixed_color(image, c[0] | c[1] << 8 | c[2] << 16 | 255 << 24)  # a liq_color by value
    result = ctypes.c_void_p()
    liq.liq_image_quantize(image, attr, ctypes.byref(result))
    liq.liq_set_dithering_level(result, ctypes.c_float(1.0))
    indices = np.zeros(W * H, dtype=np.uint8)
    liq.liq_write_remapped_image(result, image, indices.ctypes.data_as(ctypes.c_void_p), W * H)

    class Palette(ctypes.Structure):
        _fields_ = [('count', ctypes.c_uint), ('entries', Color * 256)]

    liq.liq_get_palette.restype = ctypes.POINTER(Palette)
    pal = liq.liq_get_palette(result).contents
    colours = np.array([(pal.entries[i].r, pal.entries[i].g, pal.entries[i].b) for i in range(pal.count)], np.float64)
    liq.liq_result_destroy(result)
    liq.liq_image_destroy(image)
    liq.liq_attr_destroy(attr)
    return colours[indices].reshape(H, W, 3)


def seen(rgb):
    """The image as Lab after a 1 px blur in linear light."""
    light = ndimage.gaussian_filter(to_linear(rgb), sigma=(1, 1, 0), mode='nearest')
    return color.rgb2lab(to_srgb(light) / 255)


def figures(reference, result):
    a, b = seen(reference), seen(result)
    return {
        'dE2000': float(np.mean(color.deltaE_ciede2000(a, b))),
        'SSIM L': float(metrics.structural_similarity(a[..., 0], b[..., 0], data_range=100)),
    }


def spill(result):
    outside = np.any(result != 255, axis=2)
    outside[SQUARE[1]:SQUARE[3] + 1, SQUARE[0]:SQUARE[2] + 1] = False
    ys, xs = np.nonzero(outside)
    if len(xs) == 0:
        return 0, 0
    dx = np.maximum(np.maximum(SQUARE[0] - xs, xs - SQUARE[2]), 0)
    dy = np.maximum(np.maximum(SQUARE[1] - ys, ys - SQUARE[3]), 0)
    return int(len(xs)), int(np.max(np.maximum(dx, dy)))


def grain(result):
    return float(np.std(seen(result)[60:300, 80:470, 0]))


def main():
    global LIQ
    paint16 = os.path.abspath(sys.argv[1])
    work = sys.argv[2] if len(sys.argv) > 2 else tempfile.mkdtemp(prefix='paint16-quality-')
    tools = [('paint16', lambda s, w: run_paint16(paint16, s, w))]
    if os.path.exists('/usr/bin/convert'):
        tools.append(('ImageMagick', run_imagemagick))
    tools.append(('Pillow', run_pillow))
    name = ctypes.util.find_library('imagequant')
    if name:
        LIQ = ctypes.CDLL(name)
        LIQ.liq_attr_create.restype = ctypes.c_void_p
        LIQ.liq_image_create_rgba.restype = ctypes.c_void_p
        for f in ('liq_set_max_colors', 'liq_image_add_fixed_color', 'liq_image_quantize', 'liq_set_dithering_level',
                  'liq_write_remapped_image', 'liq_get_palette', 'liq_result_destroy', 'liq_image_destroy',
                  'liq_attr_destroy', 'liq_image_create_rgba'):
            getattr(LIQ, f).argtypes = None
        LIQ.liq_set_max_colors.argtypes = [ctypes.c_void_p, ctypes.c_int]
        LIQ.liq_image_add_fixed_color.argtypes = [ctypes.c_void_p, ctypes.c_uint32]
        LIQ.liq_image_quantize.argtypes = [ctypes.c_void_p, ctypes.c_void_p, ctypes.POINTER(ctypes.c_void_p)]
        LIQ.liq_set_dithering_level.argtypes = [ctypes.c_void_p, ctypes.c_float]
        LIQ.liq_write_remapped_image.argtypes = [ctypes.c_void_p, ctypes.c_void_p, ctypes.c_void_p, ctypes.c_size_t]
        LIQ.liq_get_palette.argtypes = [ctypes.c_void_p]
        for f in ('liq_result_destroy', 'liq_image_destroy', 'liq_attr_destroy'):
            getattr(LIQ, f).argtypes = [ctypes.c_void_p]
        LIQ.liq_image_create_rgba.argtypes = [ctypes.c_void_p, ctypes.c_void_p, ctypes.c_int, ctypes.c_int,
                                             ctypes.c_double]
        tools.append(('libimagequant', run_libimagequant))
    made = generated()
    images = {**made, **photos()}
    names = [t for t, _ in tools]
    print('| image | ' + ' | '.join(f'{t} ΔE / SSIM' for t in names) + ' |')
    print('|---|' + '---|' * len(names))
    totals = {t: [] for t in names}
    photo_totals = {t: [] for t in names}
    best_ssim = 0
    best_photo_ssim = 0
    extra = []
    for image, rgb in images.items():
        src = os.path.join(work, 'in.png')
        save(rgb, src)
        reference = np.rint(rgb)
        row = {}
        for t, run in tools:
            result = run(src, work)
            row[t] = figures(reference, result)
            totals[t].append(row[t]['dE2000'])
            if image not in made:
                photo_totals[t].append(row[t]['dE2000'])
            if image == 'red square':
                extra.append(f'{t}: spill {spill(result)[0]} px, up to {spill(result)[1]} px away')
            if image == 'navy':
                extra.append(f'{t}: grain (spread of L* after the blur) {grain(result):.2f}')
        others = [row[t]['SSIM L'] for t in names if t != 'paint16']
        at_least = not others or row['paint16']['SSIM L'] >= max(others) - 1e-4
        best_ssim += at_least
        best_photo_ssim += at_least and image not in made
        print(f'| {image} | ' + ' | '.join(f"{row[t]['dE2000']:.2f} / {row[t]['SSIM L']:.3f}" for t in names) +
              (' |' if at_least else ' | (SSIM below the best)'))
    print('| mean ΔE | ' + ' | '.join(f'{np.mean(totals[t]):.2f}' for t in names) + ' |')
    print('| mean ΔE, photos and drawings | ' + ' | '.join(f'{np.mean(photo_totals[t]):.2f}' for t in names) + ' |')
    print()
    print(f'paint16\'s SSIM of lightness at least the best of the others on {best_ssim} of {len(images)} images, '
          f'{best_photo_ssim} of the {len(images) - len(made)} photos and drawings')
    for line in extra:
        print(line)
    if len(sys.argv) <= 2:
        shutil.rmtree(work)


if __name__ == '__main__':
    main()

// Pictures in and out of the page beyond its first buttons: the timelapse
// GIF against the native --timelapse, PNG files of any size imported with
// and without dithering, files dropped on the page, images pasted and the
// screen copied. None of them is input to the program.
import assert from 'node:assert/strict';
import { readFileSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, test } from 'node:test';
import omggif from 'omggif';
import { PNG } from 'pngjs';
import {
  directoryFiles, firstDifference, Input, openPaint16, readRgb, runNatively, serverAndBrowser, settled, shownScreen,
  temporaryDirectory,
} from './support.mjs';

const directories = [];
function directory() {
  const dir = temporaryDirectory();
  directories.push(dir);
  return dir;
}
after(() => {
  for (const dir of directories) rmSync(dir, { recursive: true, force: true });
});

const web = serverAndBrowser();

async function freshPage(options = {}) {
  const context = await web.browser.newContext({ viewport: { width: 1000, height: 700 }, acceptDownloads: true, ...options });
  return { context, page: await openPaint16(context, web.server.url) };
}

// Every frame of a GIF as omggif decodes it: its rectangle, delay and
// disposal, and the whole screen once it is drawn, as RGBA.
function gifFrames(bytes) {
  const reader = new omggif.GifReader(new Uint8Array(bytes));
  const screen = new Uint8Array(reader.width * reader.height * 4);
  const frames = [];
  for (let i = 0; i < reader.numFrames(); ++i) {
    const { x, y, width, height, delay, disposal } = reader.frameInfo(i);
    reader.decodeAndBlitFrameRGBA(i, screen);
    frames.push({ x, y, width, height, delay, disposal, screen: Buffer.from(screen) });
  }
  return { width: reader.width, height: reader.height, loops: reader.loopCount(), frames };
}

// A recording's lines with the counts of equal reads left out and repeats
// joined: what the program was given, however long it waited.
function inputOf(script) {
  const lines = script.split('\n').filter((l) => l && !l.startsWith('#')).map((l) => l.replace(/^(mouse \d+ \d+ \d+) \d+$/, '$1'));
  return lines.filter((l, i) => l !== lines[i - 1]);
}

// A test image: a colour gradient, nothing of it on the palette.
function gradientPng(width, height) {
  const png = new PNG({ width, height });
  for (let y = 0; y < height; ++y) {
    for (let x = 0; x < width; ++x) {
      const i = 4 * (y * width + x);
      png.data[i] = Math.floor((255 * x) / width);
      png.data[i + 1] = Math.floor((255 * y) / height);
      png.data[i + 2] = (x * y) % 256;
      png.data[i + 3] = 255;
    }
  }
  return PNG.sync.write(png);
}

// The CRC-32 of PNG chunks.
const crcTable = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
function crc32(bytes) {
  let crc = 0xffffffff;
  for (const byte of bytes) crc = crcTable[(crc ^ byte) & 0xff] ^ (crc >>> 8);
  return (crc ^ 0xffffffff) >>> 0;
}

// The PNG with a chunk put in after its header, as pngjs writes none but
// IHDR, IDAT and IEND; with its CRC made wrong when asked.
function withChunk(png, type, data, wrongCrc = false) {
  const body = Buffer.concat([Buffer.from(type, 'latin1'), data]);
  const chunk = Buffer.alloc(body.length + 8);
  chunk.writeUInt32BE(data.length, 0);
  body.copy(chunk, 4);
  chunk.writeUInt32BE((crc32(body) ^ (wrongCrc ? 1 : 0)) >>> 0, body.length + 4);
  const headerEnd = 8 + 8 + 13 + 4;
  return Buffer.concat([png.subarray(0, headerEnd), chunk, png.subarray(headerEnd)]);
}

// Where each chunk of the PNG starts (its length field), by type, in order.
function chunkStarts(png, type) {
  const starts = [];
  for (let at = 8; at + 8 <= png.length; at += 12 + png.readUInt32BE(at)) {
    if (png.toString('latin1', at + 4, at + 8) === type) starts.push(at);
  }
  return starts;
}

// A copy of the PNG with the byte `offset` into the chunk at `at` (its data
// from 0, its CRC at its length) flipped, and the CRC made right again unless
// the CRC was the byte flipped.
function spoiled(png, at, offset) {
  const copy = Buffer.from(png);
  const length = copy.readUInt32BE(at);
  copy[at + 8 + offset] ^= 1;
  if (offset < length) copy.writeUInt32BE(crc32(copy.subarray(at + 4, at + 8 + length)), at + 8 + length);
  return copy;
}

// A flat grey PNG of 549x359, marked linear light (gAMA 1.0), the mark's
// CRC wrong when asked.
function linearGreyPng(level, wrongCrc = false) {
  const png = new PNG({ width: 549, height: 359 });
  png.data.fill(level);
  for (let i = 3; i < png.data.length; i += 4) png.data[i] = 255;
  const gamma = Buffer.alloc(4);
  gamma.writeUInt32BE(100000);
  return withChunk(PNG.sync.write(png), 'gAMA', gamma, wrongCrc);
}

// The picture file --import makes of the PNG.
function nativeImport(png, dither) {
  const dir = directory();
  writeFileSync(join(dir, 'in.png'), png);
  const run = runNatively(['--import', 'in.png', 'PIC', ...(dither ? ['--dither'] : [])], dir);
  assert.equal(run.status, 0, run.stderr);
  return directoryFiles(dir).PIC;
}

const pagePicture = async (page, name) => Buffer.from(await page.evaluate((n) => Array.from(window.paint16.readPicture(n)), name));

test('the page\'s timelapse GIF is the GIF --timelapse writes of its recording', async () => {
  const { context, page } = await freshPage();
  const input = new Input(page);
  await input.drag([[130, 70], [150, 90], [170, 80]]);
  await input.click(240, 420);
  await input.drag([[200, 200], [260, 230]]);
  await input.click(55, 55);
  await input.drag([[300, 100], [350, 150], [420, 300]]);
  for (const key of ['Control+z', 'Control+y', 'Control+z']) {
    await page.keyboard.press(key);
    await settled(page);
  }
  const [download] = await Promise.all([page.waitForEvent('download'), page.click('#timelapse')]);
  assert.equal(download.suggestedFilename(), 'paint16-timelapse.gif');
  const pageBytes = readFileSync(await download.path());
  const pageGif = gifFrames(pageBytes);

  const dir = directory();
  writeFileSync(join(dir, 'session.replay'), await page.evaluate(() => window.paint16.recording()));
  const run = runNatively(['--replay', 'session.replay', '--timelapse', 'out.gif', '--screenshot', 'end.png'], dir);
  assert.equal(run.status, 0, run.stderr);
  const nativeBytes = readFileSync(join(dir, 'out.gif'));
  const nativeGif = gifFrames(nativeBytes);
  assert.ok(pageBytes.equals(nativeBytes), 'the page\'s GIF has the bytes --timelapse writes');

  assert.equal(pageGif.width, 640);
  assert.equal(pageGif.height, 480);
  assert.equal(pageGif.loops, 0, 'the page\'s GIF loops for ever');
  assert.equal(nativeGif.loops, 0);
  // The start, three strokes and lines, an undo, a redo and an undo.
  assert.equal(nativeGif.frames.length, 7);
  assert.equal(pageGif.frames.length, nativeGif.frames.length);
  pageGif.frames.forEach((f, i) => {
    const n = nativeGif.frames[i];
    assert.deepEqual([f.x, f.y, f.width, f.height, f.delay, f.disposal], [n.x, n.y, n.width, n.height, n.delay, n.disposal], `frame ${i}`);
    assert.ok(f.screen.equals(n.screen), `frame ${i} shows another screen`);
  });
  assert.equal(pageGif.frames.at(-1).delay, 200);
  // The last frame is the screen the page shows.
  const last = pageGif.frames.at(-1).screen;
  const rgb = Buffer.alloc(640 * 480 * 3);
  for (let i = 0; i < 640 * 480; ++i) last.copy(rgb, 3 * i, 4 * i, 4 * i + 3);
  assert.equal(firstDifference(await shownScreen(page), rgb), null);
  assert.equal(firstDifference(rgb, readRgb(readFileSync(join(dir, 'end.png'))).rgb), null);
  await context.close();
});

test('import PNG takes any size, with dithering when it is chosen, as --import does', async () => {
  const { context, page } = await freshPage();
  const cases = [
    { name: 'BIG', png: gradientPng(1200, 500), dither: false },
    { name: 'BIGDITH', png: gradientPng(1200, 500), dither: true },
    { name: 'SMALL', png: gradientPng(10, 10), dither: false },
    { name: 'FITDITH', png: gradientPng(549, 359), dither: true },
    { name: 'LINEAR', png: linearGreyPng(110), dither: false },
  ];
  for (const c of cases) {
    await page.fill('#name', c.name);
    await page.setChecked('#dither', c.dither);
    await page.setInputFiles('#import', { name: 'in.png', mimeType: 'image/png', buffer: c.png });
    await page.waitForSelector(`#files a[data-picture="${c.name}"]`);
    assert.ok((await pagePicture(page, c.name)).equals(nativeImport(c.png, c.dither)), c.name);
  }
  assert.ok(!(await pagePicture(page, 'BIG')).equals(await pagePicture(page, 'BIGDITH')), 'dithering changed nothing');
  // Grey 110 in linear light is light grey (7), not the dark grey (8) of sRGB 110.
  assert.ok((await pagePicture(page, 'LINEAR')).equals(Buffer.alloc(197091, 7)));
  await context.close();
});

test('import PNG refuses a PNG whose CRCs or Adler-32 fail as --import does, in its words, and passes over an ancillary chunk\'s', async () => {
  const { context, page } = await freshPage();
  const png = gradientPng(120, 80);
  const [idat] = chunkStarts(png, 'IDAT').slice(-1);
  const idatLength = png.readUInt32BE(idat);
  const cases = [
    { name: 'HEADER', png: spoiled(png, 8, 13), refusal: /HEADER\.png: not a readable PNG file \(IHDR: CRC error\)/ },
    { name: 'DATACRC', png: spoiled(png, idat, idatLength), refusal: /its IDAT chunk fails the CRC check/ },
    { name: 'ADLER', png: spoiled(png, idat, idatLength - 1), refusal: /its image data fails the Adler-32 check/ },
    // libpng passes over an ancillary chunk whose CRC fails: the gAMA 1.0
    // is not taken, and grey 110 is sRGB, dark grey.
    { name: 'GAMMA', png: linearGreyPng(110, true) },
    { name: 'WHOLE', png },
  ];
  for (const c of cases) {
    const dir = directory();
    writeFileSync(join(dir, `${c.name}.png`), c.png);
    const native = runNatively(['--import', `${c.name}.png`, 'PIC'], dir);
    await page.evaluate(() => (document.getElementById('status').textContent = ''));
    await page.fill('#name', c.name);
    await page.setInputFiles('#import', { name: `${c.name}.png`, mimeType: 'image/png', buffer: c.png });
    await page.waitForFunction(() => document.getElementById('status').textContent !== '');
    if (c.refusal) {
      assert.match(native.stderr, c.refusal, c.name);
      assert.equal(await page.textContent('#status'), native.stderr.trim().replace(/^paint16: /, ''), c.name);
      assert.ok(!(await page.evaluate(() => window.paint16.files())).includes(c.name), c.name);
    } else {
      assert.equal(native.status, 0, native.stderr);
      await page.waitForSelector(`#files a[data-picture="${c.name}"]`);
      assert.ok((await pagePicture(page, c.name)).equals(directoryFiles(dir).PIC), c.name);
    }
  }
  assert.ok((await pagePicture(page, 'GAMMA')).equals(Buffer.alloc(197091, 8)));
  await context.close();
});

// Drags `files` ({name, type, bytes}) onto the page's canvas and drops
// them, as the browser does for files from the desktop; whether the drop
// target showed while they were over the page.
async function dropFiles(page, files) {
  return page.evaluate(async (list) => {
    const transfer = new DataTransfer();
    for (const f of list) transfer.items.add(new File([new Uint8Array(f.bytes)], f.name, { type: f.type }));
    const target = document.getElementById('screen');
    const fire = (type) => target.dispatchEvent(new DragEvent(type, { dataTransfer: transfer, bubbles: true, cancelable: true }));
    fire('dragenter');
    fire('dragover');
    const shown = !document.getElementById('drop').hidden;
    fire('drop');
    return { shown, hiddenAfter: document.getElementById('drop').hidden };
  }, files.map((f) => ({ ...f, bytes: Array.from(f.bytes) })));
}

test('a dropped PNG is imported and a dropped picture file uploaded, by the rules of the buttons', async () => {
  const { context, page } = await freshPage();
  const input = new Input(page);
  await input.drag([[130, 70], [170, 80]]);
  const before = inputOf(await page.evaluate(() => window.paint16.recording()));

  const png = gradientPng(800, 800);
  await page.setChecked('#dither', true);
  const drop = await dropFiles(page, [{ name: 'photo.png', type: 'image/png', bytes: png }]);
  assert.deepEqual(drop, { shown: true, hiddenAfter: true });
  // No name in the field: the file's own, without .png.
  await page.waitForSelector('#files a[data-picture="photo"]');
  assert.ok((await pagePicture(page, 'photo')).equals(nativeImport(png, true)));

  const picture = Buffer.alloc(197091, 4);
  await page.fill('#name', 'RED');
  await dropFiles(page, [{ name: 'anything.pic', type: '', bytes: picture }]);
  await page.waitForSelector('#files a[data-picture="RED"]');
  assert.ok((await pagePicture(page, 'RED')).equals(picture));

  // A name the program refuses is refused as the buttons refuse it.
  await page.fill('#name', '..');
  await dropFiles(page, [{ name: 'x.png', type: 'image/png', bytes: png }]);
  await page.waitForFunction(() => /cannot be a picture name/.test(document.getElementById('status').textContent));

  await settled(page);
  assert.deepEqual(inputOf(await page.evaluate(() => window.paint16.recording())), before, 'a drop was input to the program');
  await context.close();
});

test('the drop target stays while files are dragged from one element of the page to another', async () => {
  const { context, page } = await freshPage();
  const shown = await page.evaluate(() => {
    const transfer = new DataTransfer();
    transfer.items.add(new File(['x'], 'x.png', { type: 'image/png' }));
    const fire = (type, target) =>
      target.dispatchEvent(new DragEvent(type, { dataTransfer: transfer, bubbles: true, cancelable: true }));
    const visible = () => !document.getElementById('drop').hidden;
    const seen = [];
    // Into the page, onto the screen inside it (the enter comes before the leave), and out again.
    fire('dragenter', document.body);
    seen.push(visible());
    fire('dragenter', document.getElementById('screen'));
    fire('dragleave', document.body);
    seen.push(visible());
    fire('dragleave', document.getElementById('screen'));
    seen.push(visible());
    return seen;
  });
  assert.deepEqual(shown, [true, true, false]);
  await context.close();
});

test('dropped files are taken each in turn, an image of another kind as its PNG, and what is no picture is refused', async () => {
  const { context, page } = await freshPage();
  const png = gradientPng(300, 200);
  const picture = Buffer.alloc(197091, 4);
  const jpeg = Buffer.from(await page.evaluate(async () => {
    const surface = new OffscreenCanvas(64, 48);
    const g = surface.getContext('2d');
    g.fillStyle = '#0000aa';
    g.fillRect(0, 0, 64, 48);
    return Array.from(new Uint8Array(await (await surface.convertToBlob({ type: 'image/jpeg' })).arrayBuffer()));
  }));
  await dropFiles(page, [
    { name: 'one.png', type: 'image/png', bytes: png },
    { name: 'two', type: '', bytes: picture },
    { name: 'pic.jpg', type: 'image/jpeg', bytes: jpeg },
  ]);
  await page.waitForFunction(() => /pic\.jpg/.test(document.getElementById('status').textContent));
  assert.equal(await page.textContent('#status'), 'one stored; two stored; pic.jpg stored');
  assert.deepEqual(await page.evaluate(() => window.paint16.files()), ['one', 'pic.jpg', 'two']);
  assert.ok((await pagePicture(page, 'one')).equals(nativeImport(png, false)));
  assert.ok((await pagePicture(page, 'two')).equals(picture));
  // The JPEG's one colour is the palette's blue, whatever its artefacts.
  const blue = [...(await pagePicture(page, 'pic.jpg'))].filter((b) => b === 1).length;
  assert.equal(blue, 64 * 48);

  for (const bytes of [Buffer.from('some notes, not a picture\n'), Buffer.alloc(197091, 200)]) {
    await page.evaluate(() => (document.getElementById('status').textContent = ''));
    await dropFiles(page, [{ name: 'notes', type: 'text/plain', bytes }]);
    await page.waitForFunction(() => document.getElementById('status').textContent !== '');
    assert.match(await page.textContent('#status'), /notes is neither an image nor a picture file/);
    assert.deepEqual(await page.evaluate(() => window.paint16.files()), ['one', 'pic.jpg', 'two']);
  }
  await context.close();
});

test('paste imports the clipboard\'s image, Ctrl+V too while the program waits, and copy screen copies it', async () => {
  const { context, page } = await freshPage({ permissions: ['clipboard-read', 'clipboard-write'] });
  const input = new Input(page);
  await input.drag([[130, 70], [170, 80], [250, 200]]);
  const png = gradientPng(300, 200);
  const putOnClipboard = (bytes) =>
    page.evaluate(async (b) => {
      const blob = new Blob([new Uint8Array(b)], { type: 'image/png' });
      await navigator.clipboard.write([new ClipboardItem({ 'image/png': blob })]);
    }, Array.from(bytes));

  // The browser's clipboard keeps images as it decodes them, so the picture
  // is compared with --import of what the clipboard gives back.
  await putOnClipboard(png);
  const held = Buffer.from(await page.evaluate(async () => {
    const [item] = await navigator.clipboard.read();
    return Array.from(new Uint8Array(await (await item.getType('image/png')).arrayBuffer()));
  }));
  await page.fill('#name', 'PASTED');
  await page.click('#paste');
  await page.waitForSelector('#files a[data-picture="PASTED"]');
  assert.ok((await pagePicture(page, 'PASTED')).equals(nativeImport(held, false)));

  await page.fill('#name', 'KEYED');
  await page.focus('#screen');
  await page.keyboard.press('Control+v');
  await page.waitForSelector('#files a[data-picture="KEYED"]');
  assert.ok((await pagePicture(page, 'KEYED')).equals(nativeImport(held, false)));
  const recorded = await page.evaluate(() => window.paint16.recording());
  assert.doesNotMatch(recorded, /^key /m, 'Ctrl+V while waiting for a press was given to the program');

  // While the program reads keys (the name of Save As), Ctrl+V is code 22.
  await input.click(290, 30);
  await page.keyboard.press('Control+v');
  await settled(page);
  assert.match(await page.evaluate(() => window.paint16.recording()), /^key 22$/m);
  await page.keyboard.press('Escape');
  await settled(page);

  // Copy screen: the clipboard's image is the screen as the page shows it.
  await page.click('#copy-screen');
  await page.waitForFunction(() => /clipboard/.test(document.getElementById('status').textContent));
  const copied = Buffer.from(await page.evaluate(async () => {
    const [item] = await navigator.clipboard.read();
    return Array.from(new Uint8Array(await (await item.getType('image/png')).arrayBuffer()));
  }));
  assert.equal(firstDifference(readRgb(copied).rgb, await shownScreen(page)), null);
  await context.close();
});

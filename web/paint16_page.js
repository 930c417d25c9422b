// The page's side of paint16 in the browser. It is prepended to the
// program's JavaScript, so it shares its scope (FS, IDBFS, HEAPU8, ...).
//
// The program runs as one long call that Asyncify suspends while it waits.
// Everything the page has for it (input events, requests) is queued here and
// taken by the browser device at its next read; the device's wait resolves
// as soon as something is queued.

var Paint16Page = (function () {
  'use strict';

  const kWidth = 640;
  const kHeight = 480;
  const kPictures = '/pictures';
  const kEvent = { move: 1, button: 2, key: 3, focusLost: 4 };
  const kFlag = { ctrl: 1, alt: 2, meta: 4, numLock: 8, shift: 16 };

  const events = [];
  const requests = [];
  const answers = new Map();
  let nextRequest = 1;
  let wake = null;
  let waiting = false;  // the program waits with nothing left to take
  let idleWaiters = [];
  let canvas = null;
  let context = null;
  let frames = 0;
  let lastPresent = null;  // the rectangle the last frame drew
  let firstFrameMs = null;
  let sessionStatus = null;
  let result = null;  // the last PNG encoded or decoded, until taken
  let syncing = false;
  let syncAgain = false;
  let syncWaiters = [];
  const listeners = { frame: [], files: [], session: [] };

  function emit(kind, value) {
    for (const f of listeners[kind]) f(value);
  }

  function push(event) {
    events.push(event);
    if (wake) wake();
  }

  // --- the browser device's calls ---------------------------------------

  function takeEvent(fields, text, size) {
    const e = events.shift();
    if (!e) return 0;
    HEAP32[fields >> 2] = e.a | 0;
    HEAP32[(fields >> 2) + 1] = e.b | 0;
    HEAP32[(fields >> 2) + 2] = e.c | 0;
    HEAP32[(fields >> 2) + 3] = e.d | 0;
    if (e.kind === kEvent.key) stringToUTF8(e.key + '\0' + e.code, text, size);
    return e.kind;
  }

  function takeRequest(text, size, lengthOut) {
    while (requests.length) {
      const r = requests.shift();
      const bytes = new TextEncoder().encode(r.words.join('\0'));
      if (bytes.length > size) {
        finish(r.id, false, 'the request is too long');
        continue;
      }
      HEAPU8.set(bytes, text);
      HEAP32[lengthOut >> 2] = bytes.length;
      return r.id;
    }
    return -1;
  }

  function finish(id, ok, text) {
    const settle = answers.get(id);
    answers.delete(id);
    if (settle) settle({ ok, text });
  }

  function answer(id, ok, bytes) {
    finish(id, !!ok, new TextDecoder().decode(bytes));
  }

  function present(rgba, x, y, w, h) {
    const pixels = new Uint8ClampedArray(rgba.buffer, rgba.byteOffset, w * h * 4);
    context.putImageData(new ImageData(pixels, w, h), x, y);
    lastPresent = { x, y, width: w, height: h };
    ++frames;
    if (firstFrameMs === null) firstFrameMs = performance.now();
    emit('frame', frames);
  }

  function pointerVisible(visible) {
    canvas.style.cursor = visible ? 'default' : 'none';
  }

  function sessionOver(status) {
    sessionStatus = status;
    emit('session', status);
  }

  function toggleFullscreen() {
    if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
    else canvas.parentElement.requestFullscreen().catch(() => {});
  }

  function wait(timeoutMs) {
    if (events.length || requests.length) return Promise.resolve();
    const done = new Promise((resolve) => {
      let timer = 0;
      wake = () => {
        wake = null;
        waiting = false;
        clearTimeout(timer);
        resolve();
      };
      if (timeoutMs >= 0) timer = setTimeout(wake, timeoutMs);
    });
    waiting = true;
    const waiters = idleWaiters;
    idleWaiters = [];
    for (const w of waiters) w();
    return done;
  }

  // Resolves once the program has taken every event so far and waits for
  // more. Pointer moves reach the page with the next animation frame, so
  // two frames go by first.
  async function idle() {
    for (let i = 0; i < 2; ++i) await new Promise((r) => requestAnimationFrame(r));
    if (waiting && !events.length && !requests.length) return;
    await new Promise((resolve) => idleWaiters.push(resolve));
    if (events.length || requests.length) return idle();
  }

  async function encodePng(rgba, width, height) {
    try {
      const surface = new OffscreenCanvas(width, height);
      surface.getContext('2d').putImageData(new ImageData(new Uint8ClampedArray(rgba.buffer), width, height), 0, 0);
      const blob = await surface.convertToBlob({ type: 'image/png' });
      result = new Uint8Array(await blob.arrayBuffer());
      return result.length;
    } catch (e) {
      console.error('paint16: PNG encoding failed', e);
      return 0;
    }
  }

  // sRGB and linear light, for alpha applied as libpng applies it.
  const toLinear = (c) => (c <= 0.04045 ? c / 12.92 : Math.pow((c + 0.055) / 1.055, 2.4));
  const toSrgb = (c) => (c <= 0.0031308 ? c * 12.92 : 1.055 * Math.pow(c, 1 / 2.4) - 0.055);

  // What libpng's gamma transform makes of each 8-bit sample of the PNG
  // file, as png_io.cpp asks for it: the file's sRGB chunk, else its gAMA,
  // else sRGB for 8-bit samples and linear light for 16-bit ones without an
  // iCCP profile, turned into a display gamma of 2.2; a correction within 5 %
  // of none is left out, as libpng leaves it.
  function gammaTable(bytes) {
    const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
    const text = (at) => String.fromCharCode(...bytes.subarray(at, at + 4));
    const kSrgbGamma = 0.45455;
    let fileGamma = null;
    let srgb = false;
    let profile = false;
    for (let at = 8; at + 8 <= bytes.length; ) {
      const length = view.getUint32(at);
      const type = text(at + 4);
      if (type === 'IDAT' || type === 'IEND') break;
      if (type === 'sRGB') srgb = true;
      if (type === 'iCCP') profile = true;
      if (type === 'gAMA' && length === 4 && at + 12 <= bytes.length) fileGamma = view.getUint32(at + 8) / 100000;
      at += 12 + length;
    }
    if (srgb || fileGamma === null || fileGamma <= 0) fileGamma = bytes[24] === 16 && !srgb && !profile ? 1 : kSrgbGamma;
    const product = fileGamma * 2.2;
    const table = new Uint8Array(256);
    for (let v = 0; v < 256; ++v) {
      table[v] = Math.abs(product - 1) < 0.05 ? v : Math.floor(255 * Math.pow(v / 255, 1 / product) + 0.5);
    }
    return table;
  }

  // A PNG file as RGB, transparency over black in linear light. The size in
  // the header is checked before any pixel is decoded: with a required
  // width and height another size is refused. Returns the decode status of
  // web_png.cpp, with the size written.
  async function decodePng(path, requiredWidth, requiredHeight, maxPixels, widthOut, heightOut) {
    const kNotPng = 0, kDecoded = 1, kDamaged = 2, kRefusedSize = 3, kTooLarge = 4;
    let bytes;
    try {
      bytes = FS.readFile(path);
    } catch (e) {
      return kNotPng;
    }
    const signature = [137, 80, 78, 71, 13, 10, 26, 10, 0, 0, 0, 13, 73, 72, 68, 82];
    if (bytes.length < 24 || signature.some((b, i) => bytes[i] !== b)) return kNotPng;
    const header = new DataView(bytes.buffer, bytes.byteOffset + 16, 8);
    const width = header.getUint32(0);
    const height = header.getUint32(4);
    HEAP32[widthOut >> 2] = width;
    HEAP32[heightOut >> 2] = height;
    if (requiredWidth && (width !== requiredWidth || height !== requiredHeight)) return kRefusedSize;
    if (width * height > maxPixels) return kTooLarge;
    try {
      const bitmap = await createImageBitmap(new Blob([bytes], { type: 'image/png' }), {
        premultiplyAlpha: 'none',
        colorSpaceConversion: 'none',
      });
      const surface = new OffscreenCanvas(bitmap.width, bitmap.height);
      const g = surface.getContext('2d');
      g.drawImage(bitmap, 0, 0);
      const rgba = g.getImageData(0, 0, bitmap.width, bitmap.height).data;
      const rgb = new Uint8Array((rgba.length / 4) * 3);
      const corrected = gammaTable(bytes);
      for (let i = 0, j = 0; i < rgba.length; i += 4, j += 3) {
        const a = rgba[i + 3];
        for (let k = 0; k < 3; ++k) {
          const v = corrected[rgba[i + k]];
          rgb[j + k] = a === 255 ? v : Math.round(255 * toSrgb((toLinear(v / 255) * a) / 255));
        }
      }
      result = rgb;
      return kDecoded;
    } catch (e) {
      return kDamaged;
    }
  }

  function takeResult(out) {
    HEAPU8.set(result, out);
    result = null;
  }

  // --- storage -----------------------------------------------------------

  // Writes the pictures directory to IndexedDB; one write at a time, and
  // one more when something changed while it ran.
  function persist() {
    if (syncing) {
      syncAgain = true;
      return;
    }
    syncing = true;
    FS.syncfs(false, (err) => {
      syncing = false;
      if (err) console.error('paint16: cannot store the pictures', err);
      if (syncAgain) {
        syncAgain = false;
        persist();
        return;
      }
      const waiters = syncWaiters;
      syncWaiters = [];
      for (const w of waiters) w();
      refreshFiles();
    });
  }

  // The program names files relative to its current directory.
  function inPictures(path) {
    if (typeof path !== 'string') return false;
    const absolute = path.startsWith('/') ? path : FS.cwd() + '/' + path;
    return absolute === kPictures || absolute.startsWith(kPictures + '/');
  }

  // Every change in the pictures directory ends with a rename (a file
  // written beside its place and moved into it) or an unlink: storing it
  // right then means a Save is kept even when the tab closes at once.
  function watchPictures() {
    for (const name of ['rename', 'unlink']) {
      const original = FS[name];
      FS[name] = function (...paths) {
        const value = original.apply(this, paths);
        if (paths.some(inPictures)) persist();
        return value;
      };
    }
  }

  function mountPictures() {
    FS.mkdir(kPictures);
    FS.mount(IDBFS, {}, kPictures);
    addRunDependency('paint16-pictures');
    FS.syncfs(true, (err) => {
      if (err) console.error('paint16: cannot read the stored pictures', err);
      watchPictures();
      removeRunDependency('paint16-pictures');
    });
  }

  // --- requests ----------------------------------------------------------

  // Asks the program; resolves to {ok, text} once it has answered.
  function request(...words) {
    const id = nextRequest++;
    const done = new Promise((resolve) => answers.set(id, resolve));
    requests.push({ id, words: words.map(String) });
    if (wake) wake();
    return done;
  }

  async function files() {
    const r = await request('list');
    return r.ok ? r.text.split('\n').filter((n) => n !== '') : [];
  }

  async function refreshFiles() {
    emit('files', await files());
  }

  // Resolves once everything written so far is in IndexedDB.
  function flushed() {
    if (!syncing) return Promise.resolve();
    return new Promise((resolve) => syncWaiters.push(resolve));
  }

  let scratchCounter = 0;
  function scratchPath(suffix) {
    try {
      FS.mkdir('/transfer');
    } catch (e) {}
    return '/transfer/' + ++scratchCounter + suffix;
  }

  // Reads a file the program wrote outside the pictures directory and removes it.
  function takeFile(path) {
    const bytes = FS.readFile(path);
    FS.unlink(path);
    return bytes;
  }

  async function uploadPicture(name, bytes) {
    const from = scratchPath('.upload');
    FS.writeFile(from, bytes);
    const r = await request('upload', from, name);
    FS.unlink(from);
    if (r.ok) await flushed();
    return r;
  }

  async function importPng(name, bytes, dither = false) {
    const from = scratchPath('.png');
    FS.writeFile(from, bytes);
    const r = await request('import', from, name, ...(dither ? ['dither'] : []));
    FS.unlink(from);
    if (r.ok) await flushed();
    return r;
  }

  async function exportPng(name) {
    const to = scratchPath('.png');
    const r = await request('export', name, to);
    return r.ok ? { ok: true, bytes: takeFile(to) } : r;
  }

  async function screenshotPng() {
    const to = scratchPath('.png');
    const r = await request('screenshot', to);
    return r.ok ? { ok: true, bytes: takeFile(to) } : r;
  }

  function readPicture(name) {
    return FS.readFile(kPictures + '/' + name);
  }

  // Every regular file of the pictures directory, scratch files included.
  function allFiles() {
    const files = {};
    for (const name of FS.readdir(kPictures)) {
      const path = kPictures + '/' + name;
      if (FS.isFile(FS.stat(path).mode)) files[name] = FS.readFile(path);
    }
    return files;
  }

  // The canvas as palette RGB, row by row (what the page shows, at 1:1).
  function shownPixels() {
    return context.getImageData(0, 0, kWidth, kHeight).data;
  }

  // --- input -------------------------------------------------------------

  function screenPoint(e) {
    const r = canvas.getBoundingClientRect();
    const x = Math.floor(((e.clientX - r.left) * kWidth) / r.width);
    const y = Math.floor(((e.clientY - r.top) * kHeight) / r.height);
    return { x: Math.min(Math.max(x, 0), kWidth - 1), y: Math.min(Math.max(y, 0), kHeight - 1) };
  }

  function buttonBit(button) {
    return button === 0 ? 1 : button === 2 ? 2 : 0;
  }

  function listen() {
    canvas.addEventListener('pointermove', (e) => {
      const p = screenPoint(e);
      push({ kind: kEvent.move, a: p.x, b: p.y });
    });
    canvas.addEventListener('pointerdown', (e) => {
      canvas.focus();
      const bit = buttonBit(e.button);
      if (!bit) return;
      // The drag goes on outside the canvas, as in a window.
      canvas.setPointerCapture(e.pointerId);
      const p = screenPoint(e);
      push({ kind: kEvent.button, a: p.x, b: p.y, c: bit, d: 1 });
      e.preventDefault();
    });
    canvas.addEventListener('pointerup', (e) => {
      const bit = buttonBit(e.button);
      if (!bit) return;
      const p = screenPoint(e);
      push({ kind: kEvent.button, a: p.x, b: p.y, c: bit, d: 0 });
    });
    canvas.addEventListener('pointercancel', () => push({ kind: kEvent.focusLost }));
    canvas.addEventListener('contextmenu', (e) => e.preventDefault());
    canvas.addEventListener('keydown', (e) => {
      // The program takes the keyboard while the canvas has it; the system's
      // own shortcuts (with the Meta key) stay the system's.
      if (e.metaKey) return;
      e.preventDefault();
      const flags =
        (e.ctrlKey ? kFlag.ctrl : 0) |
        (e.altKey ? kFlag.alt : 0) |
        (e.shiftKey ? kFlag.shift : 0) |
        (e.getModifierState('NumLock') ? kFlag.numLock : 0);
      push({ kind: kEvent.key, a: flags, key: e.key, code: e.code });
    });
    window.addEventListener('blur', () => push({ kind: kEvent.focusLost }));
    document.addEventListener('visibilitychange', () => {
      if (document.hidden) push({ kind: kEvent.focusLost });
    });
  }

  // The largest whole scale of the screen, in device pixels, that fits the
  // room the page leaves it. The browser resamples a canvas whose CSS size or
  // place is not a whole number of CSS pixels, so a scale that gives whole
  // ones is taken first; at a ratio such as 1.5 none may, and the largest is taken.
  function fit() {
    const ratio = window.devicePixelRatio || 1;
    const whole = (v) => Math.abs(v - Math.round(v)) < 1e-6;
    const room = canvas.parentElement;
    const largest = Math.max(
      1,
      Math.floor(Math.min((room.clientWidth * ratio) / kWidth, (room.clientHeight * ratio) / kHeight)),
    );
    let scale = largest;
    for (let s = largest; s >= 1; --s) {
      if (whole((kWidth * s) / ratio) && whole((kHeight * s) / ratio)) {
        scale = s;
        break;
      }
    }
    // Centred on CSS pixels that fall on whole device pixels.
    let step = 1;
    while (step < 16 && !whole(step * ratio)) ++step;
    const place = (space, size) => Math.max(0, Math.floor((space - size) / 2 / step) * step);
    canvas.style.left = place(room.clientWidth, (kWidth * scale) / ratio) + 'px';
    canvas.style.top = place(room.clientHeight, (kHeight * scale) / ratio) + 'px';
    canvas.style.width = (kWidth * scale) / ratio + 'px';
    canvas.style.height = (kHeight * scale) / ratio + 'px';
    canvas.dataset.scale = String(scale);
  }

  function attach(element) {
    canvas = element;
    canvas.width = kWidth;
    canvas.height = kHeight;
    context = canvas.getContext('2d', { alpha: false });
    fit();
    new ResizeObserver(fit).observe(canvas.parentElement);
    window.addEventListener('resize', fit);
    listen();
    canvas.focus();
  }

  // What the page's own script and the tests use.
  const api = {
    get frames() {
      return frames;
    },
    get firstFrameMs() {
      return firstFrameMs;
    },
    get lastPresent() {
      return lastPresent;
    },
    get sessionStatus() {
      return sessionStatus;
    },
    get scale() {
      return Number(canvas.dataset.scale);
    },
    on(kind, f) {
      listeners[kind].push(f);
    },
    attach,
    request,
    files,
    flushed,
    uploadPicture,
    importPng,
    exportPng,
    screenshotPng,
    readPicture,
    allFiles,
    shownPixels,
    idle,
    recording: async () => (await request('recording')).text,
  };

  return {
    takeEvent,
    takeRequest,
    answer,
    present,
    pointerVisible,
    sessionOver,
    toggleFullscreen,
    wait,
    encodePng,
    decodePng,
    takeResult,
    mountPictures,
    api,
  };
})();

Module['preRun'] = [].concat(Module['preRun'] || [], [() => Paint16Page.mountPictures()]);
Module['paint16'] = Paint16Page.api;
Paint16Page.api.attach(Module['canvas']);

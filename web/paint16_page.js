// The page's side of paint16 in the browser. It is prepended to the
// program's JavaScript, so it shares its scope (FS, HEAPU8, ...).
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
  // Until the stored pictures are read, the program sees no input and no
  // request, so nothing it does can touch a file that is not there yet; the
  // screen is drawn meanwhile.
  let storageReady = false;
  const listeners = { frame: [], files: [], session: [], pointer: [], notice: [], announce: [] };
  const notices = [];  // what the page has told the user about its storage and versions

  function emit(kind, value) {
    for (const f of listeners[kind]) f(value);
  }

  // The program's prompt or message, in the words it draws.
  function announce(text) {
    emit('announce', text.trim());
  }

  function notice(text) {
    notices.push(text);
    emit('notice', text);
  }

  function push(event) {
    events.push(event);
    if (wake) wake();
  }

  // --- the browser device's calls ---------------------------------------

  function takeEvent(fields, text, size) {
    if (!storageReady) return 0;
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
    while (storageReady && requests.length) {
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
    if (firstFrameMs === null) {
      firstFrameMs = performance.now();
      const loading = document.getElementById('loading');
      if (loading) loading.remove();
    }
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
    if (storageReady && (events.length || requests.length)) return Promise.resolve();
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
    if (waiting && !events.length && !requests.length && !heldEscape) return;
    await new Promise((resolve) => idleWaiters.push(resolve));
    if (!storageReady || events.length || requests.length || heldEscape) return idle();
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

  // The RGBA samples of an ImageBitmap as decoded. A 2D canvas holds alpha
  // premultiplied, which rounds the colour of a pixel partly covering, so a
  // WebGL texture, which keeps them as they are, is read where there is one.
  function samplesOf(bitmap) {
    const width = bitmap.width;
    const height = bitmap.height;
    const gl = new OffscreenCanvas(width, height).getContext('webgl', { premultipliedAlpha: false });
    if (gl && width <= gl.getParameter(gl.MAX_TEXTURE_SIZE) && height <= gl.getParameter(gl.MAX_TEXTURE_SIZE)) {
      const texture = gl.createTexture();
      gl.bindTexture(gl.TEXTURE_2D, texture);
      gl.pixelStorei(gl.UNPACK_PREMULTIPLY_ALPHA_WEBGL, false);
      gl.pixelStorei(gl.UNPACK_COLORSPACE_CONVERSION_WEBGL, gl.NONE);
      gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, gl.RGBA, gl.UNSIGNED_BYTE, bitmap);
      gl.bindFramebuffer(gl.FRAMEBUFFER, gl.createFramebuffer());
      gl.framebufferTexture2D(gl.FRAMEBUFFER, gl.COLOR_ATTACHMENT0, gl.TEXTURE_2D, texture, 0);
      if (gl.checkFramebufferStatus(gl.FRAMEBUFFER) === gl.FRAMEBUFFER_COMPLETE) {
        const samples = new Uint8Array(width * height * 4);
        gl.readPixels(0, 0, width, height, gl.RGBA, gl.UNSIGNED_BYTE, samples);
        const context = gl.getExtension('WEBGL_lose_context');
        if (context) context.loseContext();
        return samples;
      }
    }
    const g = new OffscreenCanvas(width, height).getContext('2d');
    g.drawImage(bitmap, 0, 0);
    return g.getImageData(0, 0, width, height).data;
  }

  // The image in `bytes`, of any kind the browser decodes, as RGBA samples
  // as the file holds them: no colour conversion, alpha not premultiplied.
  // The program converts them as it converts a PNG's; 1 when decoded, with
  // the size written, else 0.
  async function decodeImage(bytes, widthOut, heightOut) {
    try {
      const bitmap = await createImageBitmap(new Blob([bytes]), {
        premultiplyAlpha: 'none',
        colorSpaceConversion: 'none',
      });
      result = samplesOf(bitmap);
      HEAP32[widthOut >> 2] = bitmap.width;
      HEAP32[heightOut >> 2] = bitmap.height;
      return 1;
    } catch (e) {
      console.error('paint16: the image cannot be decoded', e);
      return 0;
    }
  }

  function takeResult(out) {
    HEAPU8.set(result, out);
    result = null;
  }

  // --- storage -----------------------------------------------------------

  // The stored pictures come into /pictures while the first frame is drawn;
  // PictureStore makes the directory at once, so the program can enter it.
  function mountPictures() {
    PictureStore.start().then(() => {
      storageReady = true;
      if (wake) wake();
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

  // The program's answer once the picture is stored; its messages name
  // `fileName`, the user's file, rather than the scratch file.
  async function uploadPicture(name, bytes, fileName = name) {
    return storeScratch('upload', '.upload', name, bytes, fileName);
  }

  async function importPng(name, bytes, dither = false, fileName = name) {
    return storeScratch('import', '.png', name, bytes, fileName, dither ? ['dither'] : []);
  }

  async function storeScratch(verb, suffix, typed, bytes, fileName, extra = []) {
    const name = typed.normalize('NFC');
    const problem = PictureStore.nameProblem(name);
    if (problem) return { ok: false, text: problem };
    const from = scratchPath(suffix);
    FS.writeFile(from, bytes);
    const r = await request(verb, from, name, ...extra);
    FS.unlink(from);
    return { ok: r.ok, text: r.text.split(from).join(fileName) };
  }

  // The File `file` uploaded or imported (`png`) as the picture `name`;
  // refused from its name and size before it is read.
  async function storeFile(file, typed, png, dither = false) {
    const name = typed.normalize('NFC');
    const problem = PictureStore.fileProblem(file, name, png);
    if (problem) return { ok: false, text: problem };
    const bytes = new Uint8Array(await file.arrayBuffer());
    return png ? importPng(name, bytes, dither, file.name) : uploadPicture(name, bytes, file.name);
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

  function pushButton(p, bit, down) {
    push({ kind: kEvent.button, a: p.x, b: p.y, c: bit, d: down ? 1 : 0 });
  }

  // --- touch and pen -------------------------------------------------------
  //
  // Only the first pointer down draws; others are ignored until it is up. A
  // mouse or a pen presses at once. A finger's press waits until it moves
  // (after kTouchHoldMs held still, by any amount) or is lifted: a second
  // finger down meanwhile, however late, makes the touch a two-finger tap,
  // the right button, which is what ends Clip. A two-finger tap that moves
  // or lasts long (a pinch) gives nothing.

  const kTouchHoldMs = 150;
  const kTouchSlop = 10;  // CSS pixels a finger may wander and still tap
  const kTapMs = 600;
  let pointer = null;  // the pointer that draws: {id, bit, pressed, start, p, ...}
  let touchTimer = 0;

  function startTouchPress() {
    clearTimeout(touchTimer);
    if (pointer && !pointer.pressed && !pointer.twoFinger) {
      pointer.pressed = true;
      pushButton(pointer.p, pointer.bit, true);
    }
  }

  function onPointerDown(e) {
    passEscape();
    canvas.focus({ preventScroll: true });
    e.preventDefault();
    if (pointer) {
      // A second finger while the first has not pressed yet: a two-finger tap, perhaps.
      if (e.pointerType === 'touch' && pointer.touch && !pointer.pressed && !pointer.twoFinger) {
        pointer.twoFinger = { id: e.pointerId, x: e.clientX, y: e.clientY };
        clearTimeout(touchTimer);
      }
      return;
    }
    const bit = buttonBit(e.button);
    if (!bit) return;
    // The drag goes on outside the canvas, as in a window.
    canvas.setPointerCapture(e.pointerId);
    const p = screenPoint(e);
    const touch = e.pointerType === 'touch';
    pointer = { id: e.pointerId, bit, touch, pressed: false, twoFinger: null, p, x: e.clientX, y: e.clientY,
      time: performance.now(), moved: false };
    emit('pointer', p);
    if (touch) {
      // A finger has not been anywhere before it touches.
      push({ kind: kEvent.move, a: p.x, b: p.y });
      touchTimer = setTimeout(() => {
        if (pointer) pointer.held = true;
      }, kTouchHoldMs);
    } else {
      startTouchPress();
    }
  }

  function wandered(e, x, y) {
    return Math.hypot(e.clientX - x, e.clientY - y) > kTouchSlop;
  }

  function onPointerMove(e) {
    const p = screenPoint(e);
    if (pointer && e.pointerId !== pointer.id) {
      if (pointer.twoFinger && e.pointerId === pointer.twoFinger.id && wandered(e, pointer.twoFinger.x, pointer.twoFinger.y)) {
        pointer.moved = true;
      }
      return;
    }
    if (!pointer && e.pointerType === 'touch') return;
    if (pointer && pointer.touch && !pointer.pressed) {
      if (pointer.twoFinger) {
        if (wandered(e, pointer.x, pointer.y)) pointer.moved = true;
        return;
      }
      if (!pointer.held && !wandered(e, pointer.x, pointer.y)) return;
      startTouchPress();
    }
    push({ kind: kEvent.move, a: p.x, b: p.y });
    emit('pointer', p);
  }

  function onPointerUp(e) {
    if (!pointer) return;
    if (e.pointerId !== pointer.id) {
      if (pointer.twoFinger && e.pointerId === pointer.twoFinger.id) pointer.twoFinger.up = true;
      else return;
    } else {
      pointer.up = true;
    }
    if (pointer.twoFinger) {
      // The tap is done once both fingers are up.
      if (!pointer.up || !pointer.twoFinger.up) return;
      if (!pointer.moved && performance.now() - pointer.time < kTapMs) {
        pushButton(pointer.p, 2, true);
        pushButton(pointer.p, 2, false);
      }
      pointer = null;
      return;
    }
    startTouchPress();
    const p = e.type === 'pointercancel' ? pointer.p : screenPoint(e);
    pushButton(p, pointer.bit, false);
    pointer = null;
  }

  function listenToPointers() {
    canvas.addEventListener('pointermove', onPointerMove);
    canvas.addEventListener('pointerdown', onPointerDown);
    canvas.addEventListener('pointerup', onPointerUp);
    canvas.addEventListener('pointercancel', (e) => {
      if (pointer && e.pointerId === pointer.id && pointer.pressed) push({ kind: kEvent.focusLost });
      if (pointer && (e.pointerId === pointer.id || (pointer.twoFinger && e.pointerId === pointer.twoFinger.id))) {
        clearTimeout(touchTimer);
        pointer = null;
      }
    });
    canvas.addEventListener('contextmenu', (e) => e.preventDefault());
    // A press on the black margin keeps the keyboard on the screen.
    canvas.parentElement.addEventListener('mousedown', (e) => {
      if (e.target !== canvas) {
        e.preventDefault();
        canvas.focus({ preventScroll: true });
      }
    });
  }

  // --- the keyboard --------------------------------------------------------

  // The browser's own keys, which the page passes on: reload, the address
  // bar and history, zoom, find, print, tabs and windows, full screen and
  // the developer tools. Each is [key or code, modifiers]; "c" Ctrl, "s"
  // Shift, "a" Alt. The window build has none of these and keeps every key.
  const kBrowserKeys = [
    ['F5', ''], ['F5', 'c'], ['F5', 's'], ['r', 'c'], ['r', 'cs'], // reload
    ['l', 'c'], ['d', 'a'], ['F6', ''], ['F6', 's'], ['ArrowLeft', 'a'], ['ArrowRight', 'a'], ['Home', 'a'], // address bar, history
    ['+', 'c'], ['=', 'c'], ['-', 'c'], ['0', 'c'], ['+', 'cs'], ['_', 'cs'], // zoom
    ['f', 'c'], ['g', 'c'], ['g', 'cs'], ['F3', ''], ['F3', 's'], // find
    ['p', 'c'], // print
    ['t', 'c'], ['t', 'cs'], ['n', 'c'], ['n', 'cs'], ['w', 'c'], ['w', 'cs'], ['Tab', 'c'], ['Tab', 'cs'],
    ['PageUp', 'c'], ['PageDown', 'c'], ['F4', 'c'], ['F4', 'a'], // tabs and windows
    ['1', 'c'], ['2', 'c'], ['3', 'c'], ['4', 'c'], ['5', 'c'], ['6', 'c'], ['7', 'c'], ['8', 'c'], ['9', 'c'],
    ['F11', ''], // full screen
    ['F12', ''], ['i', 'cs'], ['j', 'cs'], ['c', 'cs'], ['u', 'c'], // developer tools, source
  ];

  function isBrowserKey(e) {
    const mods = (e.ctrlKey ? 'c' : '') + (e.shiftKey ? 's' : '') + (e.altKey ? 'a' : '');
    const key = e.key.length === 1 ? e.key.toLowerCase() : e.key;
    // Ctrl+Shift+letter names the letter in upper case; the digit row's own keys name Ctrl+digit.
    const digit = /^Digit\d$/.test(e.code) ? e.code.slice(5) : null;
    return kBrowserKeys.some(([k, m]) => m === mods && (k === key || k === digit));
  }

  // Esc then Tab moves the focus out of the screen, and that Esc is the
  // page's alone: it is held back until the next key, and given to the
  // program only when that is not Tab, or when no key follows within
  // kEscapeMs, or before a press or a loss of the focus.
  const kEscapeMs = 1000;
  let heldEscape = null;  // {event, timer}

  function passEscape() {
    if (!heldEscape) return;
    clearTimeout(heldEscape.timer);
    const event = heldEscape.event;
    heldEscape = null;
    push(event);
  }

  function keyFlags(e) {
    return (
      (e.ctrlKey ? kFlag.ctrl : 0) |
      (e.altKey ? kFlag.alt : 0) |
      (e.shiftKey ? kFlag.shift : 0) |
      (e.getModifierState('NumLock') ? kFlag.numLock : 0)
    );
  }

  function onKeyDown(e) {
    // The system's own shortcuts (with the Meta key) stay the system's, and
    // the browser's its own.
    if (e.metaKey || isBrowserKey(e)) return;
    if (heldEscape && e.key === 'Tab' && !e.ctrlKey && !e.altKey) {
      clearTimeout(heldEscape.timer);
      heldEscape = null;
      return;
    }
    if (!['Shift', 'Control', 'Alt'].includes(e.key)) passEscape();
    e.preventDefault();
    const event = { kind: kEvent.key, a: keyFlags(e), key: e.key, code: e.code };
    if (e.key === 'Escape') heldEscape = { event, timer: setTimeout(passEscape, kEscapeMs) };
    else push(event);
  }

  // A key as the keyboard would give it, from the page's own controls.
  function sendKey(key, code = '', flags = 0) {
    push({ kind: kEvent.key, a: flags | kFlag.numLock, key, code });
  }

  function listen() {
    listenToPointers();
    canvas.addEventListener('keydown', onKeyDown);
    window.addEventListener('blur', () => {
      passEscape();
      push({ kind: kEvent.focusLost });
    });
    document.addEventListener('visibilitychange', () => {
      if (document.hidden) push({ kind: kEvent.focusLost });
    });
  }

  // --- the screen's size ---------------------------------------------------
  //
  // The screen takes the largest whole number of CSS pixels per screen pixel
  // that fits the window's width and its height less the page's first lines,
  // or, zoomed to a ratio that is no whole number, of device pixels where
  // that is larger (at 110 % a whole CSS pixel more would not fit, a whole
  // device pixel more does), so that zooming the page in never makes it
  // smaller. Where neither fits once (a phone, a
  // narrow window), it fills the width or the height and the browser scales
  // it by nearest neighbour. The room then takes the screen's height, and
  // the page's controls follow below.
  const kRing = 3;  // room for the focus ring around the screen

  function fit() {
    const ratio = window.devicePixelRatio || 1;
    const whole = (v) => Math.abs(v - Math.round(v)) < 1e-6;
    const room = canvas.parentElement;
    const header = document.querySelector('header');
    const under = document.getElementById('under');
    // In full screen the room is all there is.
    const full = document.fullscreenElement === room;
    const above = header && !full ? header.offsetHeight : 0;
    const below = under && !full ? under.offsetHeight : 0;
    const width = Math.max(1, room.clientWidth - 2 * kRing);
    const height = Math.max(1, (full ? room.clientHeight : window.innerHeight - above - below) - 2 * kRing);
    const fill = Math.min(width / kWidth, height / kHeight);
    const wholeCss = Math.floor(fill);
    const wholeDevice = Math.floor(fill * ratio + 1e-6);
    let cssScale = wholeCss >= 1 ? wholeCss : fill;
    // (At a whole ratio a whole CSS pixel is one too, and a CSS size of a
    // third of a pixel would not be drawn exactly.)
    const zoomed = !whole(ratio);
    if (zoomed && wholeDevice >= 1 && wholeDevice > cssScale * ratio + 1e-6) cssScale = wholeDevice / ratio;
    // Zoomed far in, the page's lines may take so much of the height that
    // not one device pixel is left: the screen keeps that one, and the page
    // scrolls, where the window itself has room for it.
    const tall = Math.min(width / kWidth, (full ? height : window.innerHeight - 2 * kRing) / kHeight);
    if (cssScale * ratio < 1 && tall * ratio >= 1) cssScale = 1 / ratio;
    // A size the browser's layout holds exactly (in 1/64 of a CSS pixel),
    // rounded up so that it covers every device pixel the scale gives.
    const exact = (v) => Math.ceil(v * 64 - 1e-6) / 64;
    const w = exact(kWidth * cssScale);
    const h = exact(kHeight * cssScale);
    // Centred on CSS pixels that fall on whole device pixels.
    let step = 1;
    while (step < 16 && !whole(step * ratio)) ++step;
    const place = (space, size) => kRing + Math.max(0, Math.floor((space - size) / 2 / step) * step);
    canvas.style.left = place(width, w) + 'px';
    canvas.style.top = (full ? place(height, h) : kRing) + 'px';
    canvas.style.width = w + 'px';
    canvas.style.height = h + 'px';
    room.style.height = full ? '' : h + 2 * kRing + 'px';
    canvas.dataset.scale = String(cssScale * ratio);
    document.body.classList.add('fitted');
  }

  function attach(element) {
    canvas = element;
    canvas.width = kWidth;
    canvas.height = kHeight;
    context = canvas.getContext('2d', { alpha: false });
    fit();
    new ResizeObserver(fit).observe(canvas.parentElement);
    window.addEventListener('resize', fit);
    document.addEventListener('fullscreenchange', fit);
    listen();
    canvas.focus({ preventScroll: true });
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
    get notices() {
      return notices.slice();
    },
    get persistence() {
      return PictureStore.persistence;
    },
    release: kPaint16Release,
    notice,
    on(kind, f) {
      listeners[kind].push(f);
    },
    attach,
    sendKey,
    request,
    files,
    uploadPicture,
    importPng,
    uploadFile: (file, name) => storeFile(file, name, false),
    importFile: (file, name, dither = false) => storeFile(file, name, true, dither),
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
    decodeImage,
    takeResult,
    refreshFiles,
    mountPictures,
    announce,
    notice,
    api,
  };
})();

// The page starts compiling the wasm as it downloads, before this script has
// come (paint16CompileWasm in index.html); the instance is made here.
function paint16LoadWasm(imports, receive) {
  const compiled = typeof paint16Wasm !== 'undefined' ? paint16Wasm : paint16CompileWasm(locateFile('index.wasm'));
  compiled
    .then((module) => WebAssembly.instantiate(module, imports).then((instance) => receive(instance, module)))
    .catch((e) => {
      const text = document.getElementById('loading-text');
      if (text) text.textContent = 'paint16 could not be loaded: ' + e + '. Reload the page to try again.';
      console.error('paint16: the wasm did not load', e);
    });
  return {};
}

Module['instantiateWasm'] = paint16LoadWasm;
// Edit a copy in the session player (web/player.js) reloads the page with
// the picture to open, which the program takes from /opening.picture.
function paint16TakeCopy() {
  let text = null;
  try {
    text = sessionStorage.getItem('paint16-copy');
    sessionStorage.removeItem('paint16-copy');
  } catch (e) {}
  if (!text) return;
  const binary = atob(text);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; ++i) bytes[i] = binary.charCodeAt(i);
  FS.writeFile('/opening.picture', bytes);
}
Module['preRun'] = [].concat(Module['preRun'] || [], [() => Paint16Page.mountPictures(), paint16TakeCopy]);
PictureStore.onChange(() => Paint16Page.refreshFiles());
PictureStore.onNotice((text) => Paint16Page.notice(text));
window.addEventListener('beforeunload', (e) => {
  if (!PictureStore.pictureChanged()) return;
  e.preventDefault();
  e.returnValue = '';
});
Module['paint16'] = Paint16Page.api;
Paint16Page.api.attach(Module['canvas']);

// The page's controls around paint16's screen: undo and redo buttons, a
// keyboard field for touch screens, the help, the name of what lies under the
// pointer, picture names with their control characters shown, and the
// service worker that keeps the page working offline. They reach the program
// only through paint16's own calls, as the keyboard and the mouse do.
var PageControls = (function () {
  'use strict';

  const $ = (id) => document.getElementById(id);
  const kCtrl = 1;

  // A name as the list and downloads show it: a control character as its
  // control picture (␓ for 19), DEL as ␡. A name never holds one of those,
  // which lie beyond Latin-1, so no name looks like another.
  function visibleName(name) {
    let shown = '';
    for (const c of name) {
      const code = c.charCodeAt(0);
      if (code < 0x20) shown += String.fromCharCode(0x2400 + code);
      else if (code === 0x7f) shown += '\u2421';
      else shown += c;
    }
    return shown;
  }

  // --- what lies under the pointer ----------------------------------------

  const inside = (x, y, [x1, y1, x2, y2]) => x >= x1 && x <= x2 && y >= y1 && y <= y2;
  const kTools = [
    ['Pencil', 'Line'], ['Circle', 'Ellipse'], ['Rectangle', 'Fill'], ['Cardioid', 'Spiral'],
    ['Clip inside', 'Clip outside'], ['Text', 'Eraser'],
  ];
  const kTransforms = ['Tran: move a region', 'Rot: turn a region a quarter turn', 'Scal: scale a region'];
  const kColours = [
    'black', 'blue', 'green', 'cyan', 'red', 'magenta', 'brown', 'light grey', 'dark grey', 'light blue',
    'light green', 'light cyan', 'light red', 'light magenta', 'yellow', 'white',
  ];
  const kPatterns = [
    'empty', 'solid', 'lines', 'light slashes', 'slashes', 'backslashes', 'light backslashes', 'hatch',
    'cross-hatch', 'interleave', 'wide dots', 'close dots',
  ];
  const kMenu = [
    ['New', [70, 20, 130, 40]], ['Load', [130, 20, 190, 40]], ['Save', [190, 20, 250, 40]],
    ['Save As', [250, 20, 330, 40]], ['Clear', [330, 20, 390, 40]], ['picture name', [391, 20, 549, 40]],
    ['Exit', [550, 20, 620, 40]],
  ];

  // The name of the tool, colour, pattern or menu entry at screen pixel (x, y); '' for none.
  function nameAt(x, y) {
    for (let row = 0; row < 6; ++row) {
      for (let col = 0; col < 2; ++col) {
        const left = col === 0 ? 10 : 40;
        const top = 40 + row * 30;
        if (inside(x, y, [left, top, left + 30, top + 30])) return kTools[row][col] + ' tool';
      }
    }
    for (let k = 0; k < 3; ++k) {
      if (inside(x, y, [10, 250 + 40 * k, 70, 290 + 40 * k])) return kTransforms[k];
    }
    if (inside(x, y, [10, 371, 70, 400])) return 'Clip: clip lines against a window; a right click ends it';
    for (let k = 0; k < 8; ++k) {
      const left = 115 + 30 * k;
      if (inside(x, y, [left, 410, left + 25, 430])) return 'colour ' + kColours[k];
      if (inside(x, y, [left, 440, left + 25, 460])) return 'colour ' + kColours[15 - k];
    }
    for (let k = 0; k < 6; ++k) {
      const left = 380 + 30 * k;
      if (inside(x, y, [left, 410, left + 25, 430])) return 'fill pattern ' + kPatterns[k];
      if (inside(x, y, [left, 440, left + 25, 460])) return 'fill pattern ' + kPatterns[6 + k];
    }
    for (const [name, rect] of kMenu) if (inside(x, y, rect)) return name === 'picture name' ? name : 'menu ' + name;
    if (inside(x, y, [71, 41, 619, 399])) return 'canvas';
    if (inside(x, y, [20, 410, 90, 460])) return 'current colour';
    if (inside(x, y, [575, 405, 622, 464])) return 'current fill pattern';
    return '';
  }

  // --- controls -------------------------------------------------------------

  // A press on these keeps the keyboard where it was, on the screen.
  function keepFocus(button) {
    button.addEventListener('mousedown', (e) => e.preventDefault());
  }

  function attachButtons(p) {
    const edit = { undo: 'z', redo: 'y' };
    for (const [id, letter] of Object.entries(edit)) {
      keepFocus($(id));
      $(id).addEventListener('click', () => p.sendKey(letter, 'Key' + letter.toUpperCase(), kCtrl));
    }
    for (const button of document.querySelectorAll('button.key')) {
      keepFocus(button);
      button.addEventListener('click', () => p.sendKey(button.dataset.key, button.dataset.code));
    }
  }

  // The keyboard field opens a touch screen's keyboard; what is typed in it
  // goes to the program character by character, and the field stays empty.
  function attachKeyboardField(p) {
    const field = $('keyboard');
    let composing = false;
    // A letter and its accent typed apart are the one letter.
    const pass = () => {
      for (const c of field.value.normalize('NFC')) p.sendKey(c);
      field.value = '';
    };
    field.addEventListener('compositionstart', () => { composing = true; });
    field.addEventListener('compositionend', () => { composing = false; pass(); });
    field.addEventListener('input', () => { if (!composing) pass(); });
    field.addEventListener('keydown', (e) => {
      if (composing || e.isComposing) return;
      if (e.key === 'Enter' || (e.key === 'Backspace' && field.value === '') || e.key === 'Escape') {
        e.preventDefault();
        p.sendKey(e.key, e.code);
      }
    });
  }

  function attachHelp(canvas) {
    const dialog = $('help');
    $('help-link').addEventListener('click', (e) => {
      e.preventDefault();
      dialog.showModal();
    });
    $('help-close').addEventListener('click', () => dialog.close());
    dialog.addEventListener('close', () => canvas.focus({ preventScroll: true }));
  }

  function attachUnder(p) {
    const shown = $('under-name');
    p.on('pointer', ({ x, y }) => {
      shown.textContent = nameAt(x, y) || '—';
    });
  }

  // The worker keeps this build's files. One that takes over a page another
  // worker answered keeps a newer build, which the next load opens.
  // --- the loupe ------------------------------------------------------------
  //
  // While a finger is on the screen, a loupe above it shows the screen
  // pixels around it enlarged, so that the finger does not hide what it
  // touches. It is a canvas of the page over the screen, copied from what
  // the screen shows: the program never sees it.
  const kLoupeSpan = 15;  // screen pixels across
  const kLoupeZoom = 8;  // CSS pixels per screen pixel
  const kLoupeGap = 24;  // CSS pixels between the loupe and the finger

  function attachLoupe(p, screen) {
    const loupe = $('loupe');
    if (!loupe) return;
    loupe.width = loupe.height = kLoupeSpan * kLoupeZoom;
    const g = loupe.getContext('2d');
    let finger = null;  // {id, clientX, clientY}
    const draw = () => {
      if (!finger) return;
      const r = screen.getBoundingClientRect();
      const x = Math.floor(((finger.clientX - r.left) * 640) / r.width);
      const y = Math.floor(((finger.clientY - r.top) * 480) / r.height);
      const half = (kLoupeSpan - 1) / 2;
      g.imageSmoothingEnabled = false;
      g.fillStyle = '#000';
      g.fillRect(0, 0, loupe.width, loupe.height);
      g.drawImage(screen, x - half, y - half, kLoupeSpan, kLoupeSpan, 0, 0, loupe.width, loupe.height);
      // The pixel under the finger, outlined.
      g.strokeStyle = '#ff5';
      g.strokeRect(half * kLoupeZoom + 0.5, half * kLoupeZoom + 0.5, kLoupeZoom - 1, kLoupeZoom - 1);
      const room = loupe.parentElement.getBoundingClientRect();
      const size = loupe.width;
      const left = Math.min(Math.max(finger.clientX - room.left - size / 2, 0), Math.max(0, room.width - size));
      const above = finger.clientY - room.top - size - kLoupeGap;
      const top = above >= 0 ? above : finger.clientY - room.top + kLoupeGap;
      loupe.style.left = left + 'px';
      loupe.style.top = top + 'px';
      loupe.hidden = false;
    };
    const end = (e) => {
      if (!finger || e.pointerId !== finger.id) return;
      finger = null;
      loupe.hidden = true;
    };
    screen.addEventListener('pointerdown', (e) => {
      if (e.pointerType !== 'touch' || finger) return;
      finger = { id: e.pointerId, clientX: e.clientX, clientY: e.clientY };
      draw();
    });
    screen.addEventListener('pointermove', (e) => {
      if (!finger || e.pointerId !== finger.id) return;
      finger.clientX = e.clientX;
      finger.clientY = e.clientY;
      draw();
    });
    screen.addEventListener('pointerup', end);
    screen.addEventListener('pointercancel', end);
    p.on('frame', draw);
  }

  function registerServiceWorker(p) {
    if (!('serviceWorker' in navigator) || !window.isSecureContext) return;
    if (navigator.serviceWorker.controller) {
      navigator.serviceWorker.addEventListener('controllerchange', () =>
        p.notice('A new version of paint16 is ready: it opens when this page is reloaded.'));
    }
    // The browser looks for a new worker after some loads only; this page asks at each.
    navigator.serviceWorker
      .register('sw.js')
      .then((registration) => registration.update())
      .catch((e) => console.warn('paint16: no offline copy', e));
  }

  function attach(p) {
    attachButtons(p);
    attachKeyboardField(p);
    attachHelp($('screen'));
    attachUnder(p);
    attachLoupe(p, $('screen'));
    // Keeping the files for offline use waits until the screen is up.
    if (p.frames > 0) {
      registerServiceWorker(p);
    } else {
      let registered = false;
      p.on('frame', () => {
        if (!registered) registerServiceWorker(p);
        registered = true;
      });
    }
  }

  return { attach, visibleName, nameAt };
})();

// The session player: a shared link opened on the page (#s=...), or a
// recording or session file dropped on it, shown as it was drawn. A second
// program (session_player.js, built from src/player_main.cpp) replays the
// session from the start to any point, in memory of its own: nothing it
// does reaches the user's stored pictures. Nothing in a link is run as code
// or opens an address: it is only read as a replay's input.
var Paint16Player = (function () {
  'use strict';

  const kWidth = 640;
  const kHeight = 480;
  const kReadsPerSecond = 60;
  const kSpeeds = [1, 4, 16];
  // A dropped recording or session file larger than this is refused unread.
  const kMaxFile = 32 << 20;
  const kCopyKey = 'paint16-copy';

  const $ = (id) => document.getElementById(id);
  let module = null;
  let loading = null;
  let chain = Promise.resolve();
  let element = null;
  let reads = 0;
  let steps = [];
  let position = 0;
  let shown = -1;
  let wanted = 0;
  let drawing = null;
  let playing = false;
  let speed = 1;
  let lastTick = 0;

  function pageStatus(text) {
    const s = $('status');
    if (s) s.textContent = text;
  }

  // --- the player's program ------------------------------------------------

  function loadModule() {
    if (loading) return loading;
    loading = new Promise((resolve, reject) => {
      const script = document.createElement('script');
      script.src = 'session_player.js';
      script.onload = () => Paint16SessionPlayer().then(resolve, reject);
      script.onerror = () => reject(new Error('the player could not be loaded'));
      document.head.append(script);
    }).then((m) => (module = m));
    return loading;
  }

  // One call into the player at a time: a replay may wait inside (a Save, a Load).
  function call(name, args = [], types = args.map(() => 'number')) {
    const run = chain.then(() => module.ccall(name, 'number', types, args, { async: true }));
    chain = run.catch(() => {});
    return run;
  }

  async function withBytes(bytes, f) {
    const at = module._malloc(Math.max(1, bytes.length));
    module.HEAPU8.set(bytes, at);
    try {
      return await f(at);
    } finally {
      module._free(at);
    }
  }

  async function message() {
    return module.UTF8ToString(await call('player_message'));
  }

  // --- opening ---------------------------------------------------------------

  // Opens a link's payload, or a recording's text; shows the final picture at once.
  async function open(source) {
    try {
      await loadModule();
      const payload = typeof source === 'string' ? null : source;
      const bytes = payload || new TextEncoder().encode(source);
      const ok = await withBytes(bytes, (at) => call(payload ? 'player_open' : 'player_open_script', [at, bytes.length]));
      if (!ok) throw new Paint16Share.LinkError(await message());
      reads = await call('player_reads');
      const count = await call('player_find_steps');
      if (count < 0) throw new Paint16Share.LinkError(await message());
      steps = [];
      for (let i = 0; i < count; ++i) steps.push(await call('player_step_end', [i]));
    } catch (e) {
      pageStatus('This session cannot be opened: ' + e.message + '. The page is as it was.');
      return false;
    }
    build();
    position = reads;
    shown = -1;
    element.hidden = false;
    // The page behind is out of reach of the keyboard and screen readers while the player is open.
    setPageInert(true);
    layOut();
    await seek(reads);
    $('player-play').focus();
    pageStatus('');
    return true;
  }

  async function openLink(text) {
    let payload;
    try {
      payload = await Paint16Share.payloadOf(text);
    } catch (e) {
      pageStatus('This link cannot be opened: ' + e.message + '. The page is as it was.');
      return false;
    }
    return open(payload);
  }

  // A dropped file that is text (a recording or a session file) opens in the
  // player; a picture file (bytes 0..15) or a PNG (137 first) is not text.
  async function takeDroppedFile(file) {
    const first = new Uint8Array(await file.slice(0, 1).arrayBuffer());
    if (first.length === 0 || first[0] < 32 || first[0] > 126) return false;
    if (file.size > kMaxFile) {
      pageStatus(file.name + ' is larger than any session this page opens (' + (kMaxFile >> 20) + ' MiB)');
      return true;
    }
    const text = await file.text();
    if (Paint16Share.isLink(text)) await openLink(text);
    else await open(text);
    return true;
  }

  // --- showing -----------------------------------------------------------------

  // Shows the screen after `to` reads; moves that come meanwhile take the latest.
  function seek(to) {
    wanted = Math.max(0, Math.min(reads, Math.round(to)));
    if (!drawing) drawing = draw().finally(() => (drawing = null));
    return drawing;
  }

  async function draw() {
    while (shown !== wanted) {
      const at = wanted;
      const rgba = await call('player_show', [at]);
      if (!rgba) {
        pageStatus('The session cannot be replayed: ' + (await message()));
        return;
      }
      const pixels = new Uint8ClampedArray(module.HEAPU8.buffer, rgba, kWidth * kHeight * 4);
      $('player-screen').getContext('2d').putImageData(new ImageData(new Uint8ClampedArray(pixels), kWidth, kHeight), 0, 0);
      shown = at;
      position = at;
      showPosition();
    }
  }

  function stepAt(at) {
    let k = 0;
    while (k < steps.length && steps[k] <= at) ++k;
    return k;
  }

  function showPosition() {
    const scrubber = $('player-scrubber');
    scrubber.value = String(position);
    const text = 'read ' + position.toLocaleString('en') + ' of ' + reads.toLocaleString('en') + ', ' +
      stepAt(position) + ' of ' + steps.length + ' steps';
    scrubber.setAttribute('aria-valuetext', text);
    $('player-position').textContent = text;
  }

  // --- playing -----------------------------------------------------------------

  function setPlaying(on) {
    playing = on && reads > 0;
    if (playing && position >= reads) position = 0;
    const button = $('player-play');
    button.textContent = playing ? 'Pause' : 'Play';
    button.setAttribute('aria-label', playing ? 'Pause' : 'Play');
    if (playing) {
      lastTick = performance.now();
      requestAnimationFrame(tick);
    }
  }

  function tick(now) {
    if (!playing || element.hidden) return;
    // A steady pace in reads, whatever the frame rate: the scripts hold reads, not times.
    position = Math.min(reads, position + ((now - lastTick) / 1000) * kReadsPerSecond * speed);
    lastTick = now;
    seek(position);
    if (position >= reads) setPlaying(false);
    else requestAnimationFrame(tick);
  }

  function setSpeed(s) {
    speed = s;
    for (const b of element.querySelectorAll('[data-speed]')) b.setAttribute('aria-pressed', String(Number(b.dataset.speed) === s));
  }

  function stepMark(direction) {
    const marks = [0, ...steps, reads];
    const next = direction > 0 ? marks.find((m) => m > shown) : [...marks].reverse().find((m) => m < shown);
    if (next !== undefined) seek(next);
  }

  // --- what the player makes ----------------------------------------------

  async function timelapse() {
    const at = await call('player_timelapse');
    if (!at) {
      pageStatus('No timelapse: ' + (await message()));
      return;
    }
    const size = await call('player_gif_size');
    const gif = module.HEAPU8.slice(at, at + size);
    Paint16Transfer.save(gif, 'paint16-session.gif', 'image/gif');
    // The timelapse replayed the whole session: the screen shown is to be drawn again.
    const back = shown;
    shown = -1;
    seek(back);
  }

  // The picture at the scrubber's point becomes the page's current picture,
  // unsaved and under no name: the page opens again with it, as with a
  // picture opened at start-up, and Save asks for a name.
  async function editCopy() {
    await seek(position);
    const at = await call('player_picture');
    const size = await call('player_picture_size');
    const bytes = module.HEAPU8.slice(at, at + size);
    let text = '';
    for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
    try {
      sessionStorage.setItem(kCopyKey, btoa(text));
    } catch (e) {
      pageStatus('cannot keep the copy for the page: ' + e.message);
      return;
    }
    history.replaceState(null, '', location.href.split('#')[0]);
    location.reload();
  }

  function setPageInert(on) {
    for (const part of document.querySelectorAll('body > header, body > main')) part.inert = on;
  }

  function close() {
    setPlaying(false);
    element.hidden = true;
    setPageInert(false);
    if (location.hash.startsWith('#s=')) history.replaceState(null, '', location.href.split('#')[0]);
    const screen = $('screen');
    if (screen) screen.focus({ preventScroll: true });
  }

  // --- the player's elements -----------------------------------------------

  const kStyle = `
#player { position: fixed; inset: 0; z-index: 2; overflow: auto; background: #000; padding: 8px; box-sizing: border-box; }
#player[hidden] { display: none; }
#player h2 { display: block; margin: 0 0 4px; }
#player-screen { display: block; width: min(100%, 640px, calc((100vh - 200px) * 4 / 3)); min-width: 240px;
  aspect-ratio: 4 / 3; image-rendering: pixelated; image-rendering: crisp-edges; }
#player-track { position: relative; max-width: 640px; margin-top: 6px; }
#player-scrubber { width: 100%; min-height: 32px; margin: 0; display: block; }
#player-ticks { position: relative; height: 8px; margin: 0 8px; }
#player-ticks span { position: absolute; top: 0; width: 1px; height: 8px; background: #5ff; }
#player button[aria-pressed=true] { background: #5ff; color: #000; }
`;

  function build() {
    if (element) return;
    const style = document.createElement('style');
    style.textContent = kStyle;
    document.head.append(style);
    element = document.createElement('section');
    element.id = 'player';
    element.hidden = true;
    element.setAttribute('role', 'dialog');
    element.setAttribute('aria-modal', 'true');
    element.setAttribute('aria-labelledby', 'player-heading');
    element.innerHTML = `
<h2 id="player-heading">A shared session, as it was drawn</h2>
<canvas id="player-screen" width="640" height="480" role="img" aria-label="the shared session's screen"></canvas>
<div id="player-track">
  <input type="range" id="player-scrubber" min="0" max="0" step="1" value="0" aria-label="Position in the session"
    aria-describedby="player-scrubber-note">
  <div id="player-ticks" aria-hidden="true"></div>
</div>
<p id="player-position"></p>
<div class="group">
  <button type="button" id="player-play" aria-label="Play">Play</button>
  <span role="group" aria-label="Speed" class="group">
    <button type="button" data-speed="1" aria-pressed="true" aria-label="Speed 1x">1x</button>
    <button type="button" data-speed="4" aria-pressed="false" aria-label="Speed 4x">4x</button>
    <button type="button" data-speed="16" aria-pressed="false" aria-label="Speed 16x">16x</button>
  </span>
  <button type="button" id="player-previous">Previous step</button>
  <button type="button" id="player-next">Next step</button>
</div>
<div class="group">
  <button type="button" id="player-gif">Timelapse GIF</button>
  <button type="button" id="player-edit">Edit a copy</button>
  <button type="button" id="player-close">Close</button>
</div>
<p id="player-scrubber-note" class="note">Space plays and pauses; the arrows move a read, Page Up and Page Down a step;
  Esc closes. Edit a copy makes the picture shown your current picture, unsaved; the session's own saves stay in the player.</p>`;
    document.body.append(element);
    $('player-play').addEventListener('click', () => setPlaying(!playing));
    for (const b of element.querySelectorAll('[data-speed]')) b.addEventListener('click', () => setSpeed(Number(b.dataset.speed)));
    $('player-previous').addEventListener('click', () => stepMark(-1));
    $('player-next').addEventListener('click', () => stepMark(1));
    $('player-gif').addEventListener('click', timelapse);
    $('player-edit').addEventListener('click', editCopy);
    $('player-close').addEventListener('click', close);
    $('player-scrubber').addEventListener('input', (e) => {
      setPlaying(false);
      seek(Number(e.target.value));
    });
    element.addEventListener('keydown', (e) => {
      if (e.key === 'Escape') {
        e.preventDefault();
        close();
      } else if (e.key === ' ' && !(e.target instanceof HTMLButtonElement)) {
        e.preventDefault();
        setPlaying(!playing);
      } else if ((e.key === 'PageUp' || e.key === 'PageDown') && e.target.id === 'player-scrubber') {
        e.preventDefault();
        setPlaying(false);
        stepMark(e.key === 'PageDown' ? 1 : -1);
      }
    });
  }

  function layOut() {
    const scrubber = $('player-scrubber');
    scrubber.max = String(reads);
    const ticks = $('player-ticks');
    ticks.textContent = '';
    for (const s of steps) {
      const tick = document.createElement('span');
      tick.style.left = (reads ? (100 * s) / reads : 0) + '%';
      ticks.append(tick);
    }
    setSpeed(1);
    setPlaying(false);
  }

  // --- start-up ----------------------------------------------------------------

  function attach() {
    if (location.hash.startsWith('#s=')) openLink(location.href);
  }

  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', attach);
  else attach();

  return {
    openLink,
    open,
    seek,
    takeDroppedFile,
    get reads() {
      return reads;
    },
    get steps() {
      return steps.slice();
    },
    get shown() {
      return shown;
    },
    get visible() {
      return !!element && !element.hidden;
    },
  };
})();

// Pictures in and out of the page beyond its first buttons: the timelapse
// GIF of the session so far, files dropped on the page, images pasted and
// the screen copied. It is prepended to the program's JavaScript after
// paint16_page.js, and works through the page's requests: none of it is
// input to the program, so a recording stays what it would be without it.

var Paint16Transfer = (function () {
  'use strict';

  // The first bytes of the kinds of image the program reads natively.
  const kImageSignatures = [
    [137, 80, 78, 71, 13, 10, 26, 10], // PNG
    [0xff, 0xd8, 0xff], // JPEG
    [71, 73, 70, 56], // GIF
    [66, 77], // BMP
    [82, 73, 70, 70], // RIFF, as WebP is
    [73, 73, 42, 0], // TIFF, both byte orders
    [77, 77, 0, 42],
  ];
  let scratchCounter = 0;
  let elements = {};

  const page = () => Module['paint16'];

  function scratchPath(suffix) {
    try {
      FS.mkdir('/transfer');
    } catch (e) {}
    return '/transfer/transfer-' + ++scratchCounter + suffix;
  }

  function status(text) {
    if (elements.status) elements.status.textContent = text;
  }

  // --- the timelapse -------------------------------------------------------

  // The GIF that --timelapse writes of the same frames, made by the program
  // (see write_timelapse_gif in web_main.cpp), so that its bytes are the same.
  async function timelapseGif() {
    const to = scratchPath('.gif');
    const r = await page().request('timelapse', to);
    if (!r.ok) return r;
    const bytes = FS.readFile(to);
    FS.unlink(to);
    return { ok: true, bytes };
  }

  // --- pictures in ---------------------------------------------------------

  function isImage(bytes) {
    return kImageSignatures.some((s) => bytes.length >= s.length && s.every((b, i) => bytes[i] === b));
  }

  // The name an upload or import takes, as the page's buttons name it.
  function targetName(fileName) {
    const field = elements.name ? elements.name.value.trim() : '';
    return field || fileName.replace(/\.(png|jpe?g|gif|bmp|webp|tiff?)$/i, '');
  }

  const dithering = () => !!(elements.dither && elements.dither.checked);

  // An image imported, anything else uploaded as a picture file.
  async function takeFile(fileName, bytes, image = isImage(bytes)) {
    const name = targetName(fileName);
    const r = image
      ? await page().importPng(name, bytes, dithering(), fileName)
      : await page().uploadPicture(name, bytes, fileName);
    status(r.ok ? name + ' stored' : r.text);
    return r;
  }

  // A picture file holds one colour byte, 0 to 15, for each pixel of the
  // canvas (light green as the two bytes 13 and 10).
  const kPicturePixels = 549 * 359;
  const isPictureFile = (bytes) => bytes.length >= kPicturePixels && bytes.every((b) => b <= 15);

  // A dropped file, refused from its name and size before it is read, as the
  // page's buttons refuse one: an image (its first bytes or its type tell
  // one) is imported, a picture file uploaded, and anything else refused.
  // With several, each under its own name.
  async function takeDroppedFile(file, name) {
    const image = isImage(new Uint8Array(await file.slice(0, 8).arrayBuffer())) || file.type.startsWith('image/');
    if (image) return page().importFile(file, name, dithering());
    const problem = PictureStore.fileProblem(file, name, false);
    if (problem) return { ok: false, text: problem };
    if (isPictureFile(new Uint8Array(await file.arrayBuffer()))) return page().uploadFile(file, name);
    return { ok: false, text: file.name + ' is neither an image nor a picture file, and is not stored' };
  }

  async function takeDroppedFiles(files) {
    const said = [];
    for (const file of files) {
      const name = (files.length === 1 ? targetName(file.name) : file.name.replace(/\.png$/i, '')).normalize('NFC');
      const r = await takeDroppedFile(file, name);
      said.push(r.ok ? name + ' stored' : r.text);
    }
    status(said.join('; '));
  }

  // An image of the clipboard, of any kind: the program has the browser decode it.
  async function importPasted(blob) {
    return takeFile('NONAME', new Uint8Array(await blob.arrayBuffer()), true);
  }

  // The clipboard's first image, imported as "import PNG" imports a file.
  async function pasteFromClipboard() {
    try {
      for (const item of await navigator.clipboard.read()) {
        const type = item.types.find((t) => t.startsWith('image/'));
        if (type) return await importPasted(await item.getType(type));
      }
      status('the clipboard holds no image');
      return { ok: false, text: 'the clipboard holds no image' };
    } catch (e) {
      status('cannot read the clipboard: ' + e.message);
      return { ok: false, text: 'cannot read the clipboard: ' + e.message };
    }
  }

  async function copyScreen() {
    const r = await page().screenshotPng();
    if (!r.ok) return r;
    try {
      await navigator.clipboard.write([new ClipboardItem({ 'image/png': new Blob([r.bytes], { type: 'image/png' }) })]);
      status('the screen is on the clipboard');
      return { ok: true };
    } catch (e) {
      status('cannot write the clipboard: ' + e.message);
      return { ok: false, text: 'cannot write the clipboard: ' + e.message };
    }
  }

  // --- the page's elements ---------------------------------------------------

  function save(bytes, name, type) {
    const url = URL.createObjectURL(new Blob([bytes], { type }));
    const a = document.createElement('a');
    a.href = url;
    a.download = name;
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(url), 10000);
  }

  function carriesFiles(e) {
    return !!e.dataTransfer && Array.from(e.dataTransfer.types).includes('Files');
  }

  // The drop target shows over the whole page while files are dragged over it.
  function listenForDrops() {
    let depth = 0;
    const show = (on) => {
      if (elements.drop) elements.drop.hidden = !on;
      if (on && elements.dropName) {
        const field = elements.name ? elements.name.value.trim() : '';
        elements.dropName.textContent = field ? 'as ' + field : 'under its own name';
      }
    };
    document.addEventListener('dragenter', (e) => {
      if (!carriesFiles(e)) return;
      e.preventDefault();
      ++depth;
      show(true);
    });
    document.addEventListener('dragover', (e) => {
      if (!carriesFiles(e)) return;
      e.preventDefault();
      e.dataTransfer.dropEffect = 'copy';
    });
    document.addEventListener('dragleave', (e) => {
      if (!carriesFiles(e)) return;
      if (--depth <= 0) {
        depth = 0;
        show(false);
      }
    });
    document.addEventListener('drop', async (e) => {
      if (!carriesFiles(e)) return;
      e.preventDefault();
      depth = 0;
      show(false);
      const files = Array.from(e.dataTransfer.files);
      // A recording or a session file opens in the session player (web/player.js).
      if (files.length === 1 && (await (await window.paint16Sharing()).player.takeDroppedFile(files[0]))) return;
      if (files.length) await takeDroppedFiles(files);
    });
  }

  function attach() {
    const $ = (id) => document.getElementById(id);
    elements = {
      name: $('name'),
      dither: $('dither'),
      status: $('status'),
      drop: $('drop'),
      dropName: $('drop-name'),
    };
    listenForDrops();
    // A paste the browser itself delivers (its menu, or Ctrl+V outside the
    // canvas) carries the image; text pasted into the name field is left alone.
    document.addEventListener('paste', (e) => {
      const file = Array.from(e.clipboardData ? e.clipboardData.files : []).find((f) => f.type.startsWith('image/'));
      if (!file) return;
      e.preventDefault();
      importPasted(file);
    });
    const on = (id, f) => {
      if ($(id)) $(id).addEventListener('click', f);
    };
    on('timelapse', async () => {
      const r = await timelapseGif();
      if (r.ok) save(r.bytes, 'paint16-timelapse.gif', 'image/gif');
      status(r.ok ? '' : r.text);
    });
    on('paste', pasteFromClipboard);
    on('copy-screen', copyScreen);
  }

  return { attach, timelapseGif, takeFile, pasteFromClipboard, copyScreen, save };
})();

Paint16Transfer.attach();
Object.assign(Module['paint16'], {
  timelapseGif: Paint16Transfer.timelapseGif,
  takeFile: Paint16Transfer.takeFile,
  paste: Paint16Transfer.pasteFromClipboard,
  copyScreen: Paint16Transfer.copyScreen,
});

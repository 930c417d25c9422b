// The pictures the page keeps: one IndexedDB record for each picture file,
// shared by every tab of the page. It is prepended to the program's
// JavaScript, so it shares its scope (FS, HEAPU8, ...).
//
// The program reads and writes its pictures in /pictures in memory. A Save
// stores the one file saved and waits until its record is committed; a
// Load, an export and a picture another tab saved take the latest record.
// Records are only ever put: the page removes nothing from storage.

var PictureStore = (function () {
  'use strict';

  const kDirectory = '/pictures';
  // The database, store and record form of the emscripten file system that
  // kept the pictures up to 0.2.0, so what it kept opens as before.
  const kDatabase = '/pictures';
  const kVersion = 21;
  const kStore = 'FILE_DATA';
  const kChannel = 'paint16-pictures';

  // What Load could open: names of 1 to 7 characters of Latin-1 the keyboard
  // types (as web_main.cpp's loadable), and files no longer than a picture
  // file (two bytes a pixel at most, as web_main.cpp's store_upload) or a
  // PNG of a picture with room to spare: a 549x359 PNG is under 2 MB even
  // with 16-bit channels stored uncompressed.
  const kNameCapacity = 7;
  const kLargestPicture = 549 * 359 * 2;
  const kLargestPng = 16 * 1024 * 1024;

  let db = null;
  let opening = null;  // why the storage could not be opened
  let channel = null;
  const changeListeners = [];
  let kept = null;  // the canvas as last saved or loaded: {screen, x1, y1, x2, y2, pixels}

  const pathOf = (name) => kDirectory + '/' + name;
  // Only bare names of the pictures directory are kept; the scratch files
  // of uploads and downloads are not.
  const isPicturePath = (name) => FS.cwd() === kDirectory && name !== '' && !name.includes('/');

  function changed(name) {
    for (const f of changeListeners) f(name);
  }

  function openDatabase() {
    return new Promise((resolve, reject) => {
      const r = indexedDB.open(kDatabase, kVersion);
      r.onupgradeneeded = () => {
        const store = r.result.objectStoreNames.contains(kStore)
          ? r.transaction.objectStore(kStore)
          : r.result.createObjectStore(kStore);
        if (!store.indexNames.contains('timestamp')) store.createIndex('timestamp', 'timestamp', { unique: false });
      };
      r.onsuccess = () => resolve(r.result);
      r.onerror = () => reject(r.error);
    });
  }

  // Runs `work(store)` in one transaction; resolves to what it leaves in
  // `result` once the transaction is committed, rejects when it throws or
  // the transaction aborts.
  function transact(mode, work) {
    return new Promise((resolve, reject) => {
      if (!db) {
        reject(new Error(opening || 'the browser gives this page no storage'));
        return;
      }
      const out = { result: undefined };
      try {
        const t = db.transaction([kStore], mode, { durability: 'strict' });
        t.oncomplete = () => resolve(out.result);
        t.onabort = () => reject(t.error || new DOMException('the write was aborted', 'AbortError'));
        work(t.objectStore(kStore), out);
      } catch (e) {
        reject(e);
      }
    });
  }

  const isFileRecord = (record) => record && record.contents && FS.isFile(record.mode);

  function get(name) {
    return transact('readonly', (store, out) => {
      const r = store.get(pathOf(name));
      r.onsuccess = () => {
        out.result = r.result;
      };
    });
  }

  function reason(e) {
    if (e && e.name === 'QuotaExceededError') return "the browser's storage for this page is full";
    if (e && e.name === 'AbortError') return 'the browser gave up the write';
    return String((e && e.message) || e);
  }

  // The file as the storage holds it, or none when it holds none.
  async function putBack(name) {
    const path = pathOf(name);
    try {
      const record = await get(name);
      if (isFileRecord(record)) {
        FS.writeFile(path, record.contents);
        return;
      }
    } catch (e) {}
    try {
      FS.unlink(path);
    } catch (e) {}
  }

  // Stores the picture file `name` the program has just written; resolves
  // to '' once the record is committed, or to the reason it is not, with
  // the earlier copy back in the file.
  async function keep(name) {
    if (!isPicturePath(name)) return '';
    const path = pathOf(name);
    try {
      const record = { timestamp: new Date(), mode: FS.stat(path).mode, contents: FS.readFile(path) };
      await transact('readwrite', (store) => store.put(record, path));
    } catch (e) {
      await putBack(name);
      return reason(e);
    }
    if (channel) channel.postMessage({ saved: name });
    changed(name);
    return '';
  }

  // The latest record of `name`, saved perhaps by another tab, becomes the file.
  async function takeLatest(name) {
    if (!isPicturePath(name) || !db) return;
    try {
      const record = await get(name);
      if (isFileRecord(record)) FS.writeFile(pathOf(name), record.contents);
    } catch (e) {
      console.error('paint16: cannot read ' + name + ' from storage', e);
    }
  }

  // Makes the directory at once, then reads every stored picture into it;
  // the page holds input and requests back until that is done.
  async function start() {
    FS.mkdir(kDirectory);
    try {
      db = await openDatabase();
      const records = await transact('readonly', (store, out) => {
        const r = store.openCursor();
        out.result = [];
        r.onsuccess = () => {
          const cursor = r.result;
          if (!cursor) return;
          out.result.push({ path: cursor.key, record: cursor.value });
          cursor.continue();
        };
      });
      // (No destructuring here: emscripten's minifier mangles it.)
      for (const entry of records) {
        const path = entry.path;
        const inside = typeof path === 'string' && path.startsWith(kDirectory + '/');
        const name = inside ? path.slice(kDirectory.length + 1) : '';
        if (name !== '' && !name.includes('/') && isFileRecord(entry.record)) FS.writeFile(path, entry.record.contents);
      }
    } catch (e) {
      opening = 'the browser\'s storage cannot be opened (' + reason(e) + ')';
      console.error('paint16: ' + opening, e);
    }
    if (typeof BroadcastChannel === 'function') {
      channel = new BroadcastChannel(kChannel);
      channel.onmessage = async (e) => {
        const name = e.data && e.data.saved;
        if (typeof name !== 'string') return;
        await takeLatest(name);
        changed(name);
      };
    }
  }

  // --- what the page refuses before the program sees it --------------------

  function shown(name) {
    return JSON.stringify(name.length > 20 ? name.slice(0, 20) + '…' : name);
  }

  // Why Load could never open a picture of this name, or '' when it could.
  function nameProblem(name) {
    if (name === '') return 'the picture needs a name: type one in the name field';
    const chars = [...name];
    if (chars.length > kNameCapacity) {
      return shown(name) + ' is too long for a picture name (at most ' + kNameCapacity +
        ' characters): type one in the name field';
    }
    const typed = (c) => (c >= ' ' && c <= '~') || (c >= '\u00a0' && c <= '\u00ff');
    if (!chars.every(typed) || name.includes('/') || name === '.' || name === '..') {
      return shown(name) + ' cannot be a picture name: Load takes letters, digits and signs of Latin-1, without "/"';
    }
    return '';
  }

  // Why the file cannot become the picture `name`, from its name and size
  // alone; `png` for a PNG to import, else a picture file.
  function fileProblem(file, name, png) {
    const problem = nameProblem(name);
    if (problem) return problem;
    const largest = png ? kLargestPng : kLargestPicture;
    if (file.size > largest) {
      return file.name + ' is larger than any ' + (png ? 'PNG of a picture' : 'picture file') + ' (at most ' +
        largest.toLocaleString('en') + ' bytes)';
    }
    return '';
  }

  // --- the warning before the page closes ---------------------------------

  function pictureKept(screen, x1, y1, x2, y2) {
    kept = { screen, x1, y1, x2, y2, pixels: null };
    kept.pixels = canvasPixels();
  }

  function canvasPixels() {
    const rows = [];
    for (let y = kept.y1; y <= kept.y2; ++y) {
      const at = kept.screen + y * 640;
      rows.push(HEAPU8.slice(at + kept.x1, at + kept.x2 + 1));
    }
    return rows;
  }

  // True when the canvas differs from what was last saved or loaded (before
  // any, from the blank canvas the program starts with).
  function pictureChanged() {
    if (!kept) return false;
    const now = canvasPixels();
    return now.some((row, i) => row.some((v, j) => v !== kept.pixels[i][j]));
  }

  return {
    start,
    keep,
    takeLatest,
    nameProblem,
    fileProblem,
    pictureKept,
    pictureChanged,
    onChange: (f) => changeListeners.push(f),
  };
})();

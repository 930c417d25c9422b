// The pictures the page keeps: one IndexedDB record for each picture file,
// shared by every tab of the page. It is prepended to the program's
// JavaScript, so it shares its scope (FS, HEAPU8, ...).
//
// The program reads and writes its pictures in /pictures in memory. A Save
// stores the one file saved and waits until its record is committed; a
// Load, an export and a picture another tab saved take the latest record.
// Records are only ever put: the page removes nothing from storage.
//
// Tabs of older versions may stay open across an update, and their code
// cannot be changed, so the page keeps its pictures where they never look:
// up to 0.3.1 the pictures lived in emscripten's file system database, whose
// tabs of 0.2.0 write the whole directory back and so delete what they do
// not hold. Their pictures are taken over from there, and that database is
// only ever read. Each record names the release that stored it, and a page
// never replaces a record of a later release: it asks for a reload instead.

var PictureStore = (function () {
  'use strict';

  const kDirectory = '/pictures';
  const kDatabase = 'paint16';
  // Raised by a release whose records need a new store: an older tab's
  // connection then closes, and it writes nothing more until reloaded.
  const kSchema = 1;
  const kStore = 'pictures';
  const kChannel = 'paint16-storage';
  // The database, store and channel of the pages up to 0.3.1.
  const kFormerDatabase = '/pictures';
  const kFormerStore = 'FILE_DATA';
  const kFormerChannel = 'paint16-pictures';

  // What Load could open: names of 1 to 7 characters of Latin-1 the keyboard
  // types (as web_main.cpp's loadable), and files no longer than a picture
  // file (two bytes a pixel at most, as web_main.cpp's store_upload) or a
  // PNG of a picture with room to spare: a 549x359 PNG is under 2 MB even
  // with 16-bit channels stored uncompressed.
  const kNameCapacity = 7;
  const kLargestPicture = 549 * 359 * 2;
  const kLargestPng = 16 * 1024 * 1024;

  let db = null;
  let opening = null;  // why the storage cannot be written
  let channel = null;
  let persistence = null;  // what the browser answered when asked to keep the pictures
  const changeListeners = [];
  const noticeListeners = [];
  let kept = null;  // the canvas as last saved or loaded: {screen, x1, y1, x2, y2, pixels}

  const pathOf = (name) => kDirectory + '/' + name;
  // Only bare names of the pictures directory are kept; the scratch files
  // of uploads and downloads are not.
  const isPicturePath = (name) => FS.cwd() === kDirectory && name !== '' && !name.includes('/');

  function changed(name) {
    for (const f of changeListeners) f(name);
  }

  function notice(text) {
    for (const f of noticeListeners) f(text);
  }

  // True when release `a` ("0.3.1") comes after release `b`.
  function later(a, b) {
    const x = String(a).split('.').map(Number);
    const y = String(b).split('.').map(Number);
    for (let i = 0; i < Math.max(x.length, y.length); ++i) {
      if ((x[i] || 0) !== (y[i] || 0)) return (x[i] || 0) > (y[i] || 0);
    }
    return false;
  }

  const request = (r) =>
    new Promise((resolve, reject) => {
      r.onsuccess = () => resolve(r.result);
      r.onerror = () => reject(r.error);
    });

  function openDatabase() {
    const r = indexedDB.open(kDatabase, kSchema);
    r.onupgradeneeded = () => {
      if (!r.result.objectStoreNames.contains(kStore)) r.result.createObjectStore(kStore);
    };
    return request(r).then((opened) => {
      // A later release changes the store: this page steps aside.
      opened.onversionchange = () => {
        opened.close();
        db = null;
        stepAside('a newer version of paint16 has opened in another tab');
      };
      return opened;
    });
  }

  function stepAside(why) {
    opening = why + ': reload this page to save';
    notice(why + '. Reload this page to use it; until then this page cannot save.');
  }

  // Runs `work(store)` in one transaction of `database`; resolves to what it
  // leaves in `result` once the transaction is committed, rejects when it
  // throws or the transaction aborts.
  function transact(database, storeName, mode, work) {
    return new Promise((resolve, reject) => {
      if (!database) {
        reject(new Error(opening || 'the browser gives this page no storage'));
        return;
      }
      const out = { result: undefined };
      try {
        const t = database.transaction([storeName], mode, { durability: 'strict' });
        t.oncomplete = () => resolve(out.result);
        t.onabort = () => reject(out.refusal || t.error || new DOMException('the write was aborted', 'AbortError'));
        work(t.objectStore(storeName), out, t);
      } catch (e) {
        reject(e);
      }
    });
  }

  const pictures = (mode, work) => transact(db, kStore, mode, work);
  const isRecord = (record) => !!record && record.contents instanceof Uint8Array;

  function get(name) {
    return pictures('readonly', (store, out) => {
      const r = store.get(name);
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
      if (isRecord(record)) {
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
  // the earlier copy back in the file. A record a later release stored is
  // left as it is.
  async function keep(name) {
    if (!isPicturePath(name)) return '';
    try {
      const record = { contents: FS.readFile(pathOf(name)), timestamp: Date.now(), release: kPaint16Release };
      await pictures('readwrite', (store, out, t) => {
        const r = store.get(name);
        r.onsuccess = () => {
          const earlier = r.result;
          if (isRecord(earlier) && earlier.release && later(earlier.release, kPaint16Release)) {
            out.refusal = new Error(
              'paint16 ' + earlier.release + ' saved ' + name + ' in another tab: reload this page to save it');
            t.abort();
            return;
          }
          store.put(record, name);
        };
      });
    } catch (e) {
      await putBack(name);
      return reason(e);
    }
    if (channel) channel.postMessage({ saved: name, release: kPaint16Release });
    changed(name);
    askToPersist();
    return '';
  }

  // Once a picture is saved, the browser is asked not to evict the storage
  // when space runs short; it may say no, or ask the user.
  function askToPersist() {
    if (persistence !== null || !navigator.storage || !navigator.storage.persist) return;
    persistence = 'asked';
    navigator.storage.persist().then(
      (granted) => {
        persistence = granted ? 'granted' : 'denied';
      },
      () => {
        persistence = 'denied';
      },
    );
  }

  // The latest record of `name`, saved perhaps by another tab, becomes the file.
  async function takeLatest(name) {
    if (!isPicturePath(name) || !db) return;
    try {
      const record = await get(name);
      if (isRecord(record)) FS.writeFile(pathOf(name), record.contents);
    } catch (e) {
      console.error('paint16: cannot read ' + name + ' from storage', e);
    }
  }

  // --- the pictures of the pages up to 0.3.1 ------------------------------

  // The former database's picture records, {name, contents, timestamp}; none
  // when there is no such database, which is not made by asking.
  async function formerPictures(only) {
    let former;
    try {
      const r = indexedDB.open(kFormerDatabase);
      r.onupgradeneeded = () => r.transaction.abort();
      former = await request(r);
    } catch (e) {
      return [];
    }
    try {
      if (!former.objectStoreNames.contains(kFormerStore)) return [];
      return await transact(former, kFormerStore, 'readonly', (store, out) => {
        out.result = [];
        const r = store.openCursor();
        r.onsuccess = () => {
          const cursor = r.result;
          if (!cursor) return;
          const path = cursor.key;
          const record = cursor.value;
          const inside = typeof path === 'string' && path.startsWith(kDirectory + '/');
          const name = inside ? formerName(path.slice(kDirectory.length + 1)) : '';
          if (name !== '' && (only === undefined || name === only) && record && record.contents && FS.isFile(record.mode)) {
            // emscripten's file system kept some files as Int8Array.
            const bytes = record.contents;
            const contents = new Uint8Array(bytes.buffer, bytes.byteOffset, bytes.byteLength);
            out.result.push({ name, contents, timestamp: new Date(record.timestamp).getTime() || 0 });
          }
          cursor.continue();
        };
      });
    } finally {
      former.close();
    }
  }

  // Copies the former database's pictures into the page's store: each one
  // it lacks, and each one newer than a copy taken before. A record this
  // page or a later one saved stays. Resolves to the names taken.
  async function takeOver(only) {
    const found = await formerPictures(only);
    if (!found.length) return [];
    return pictures('readwrite', (store, out) => {
      out.result = [];
      for (const entry of found) {
        const r = store.get(entry.name);
        r.onsuccess = () => {
          const earlier = r.result;
          if (isRecord(earlier) && (earlier.release || earlier.timestamp >= entry.timestamp)) return;
          store.put({ contents: entry.contents, timestamp: entry.timestamp, release: '' }, entry.name);
          out.result.push(entry.name);
        };
      }
    });
  }

  // The name a picture of the former database goes by, from its file
  // name there; '' for what is no picture name.
  function formerName(stored) {
    if (stored === '' || stored.includes('/')) return '';
    if ([...stored].every((c) => c.charCodeAt(0) <= 0xff)) return stored;
    return formerTypedName(stored) || stored;
  }

  // 0.2.0 named each file by reading the typed Latin-1 bytes as UTF-8 the
  // way emscripten's UTF8ToString does, without checking continuation bytes
  // and reading on past the end: "ÉTÉ" became "ɔɀ". This finds the typed
  // names that read as `stored`, and takes the one of the fewest bytes,
  // counting those beyond its terminating zero that had to be what they
  // were, then the shortest, then the one most like a word: ASCII letters before Latin-1's,
  // those before digits, and digits before signs. A name of plain ASCII
  // cannot be told from one that began with Á or À, so it is kept as stored
  // (see formerName).
  function formerTypedName(stored) {
    const want = [];
    for (let i = 0; i < stored.length; ++i) want.push(stored.charCodeAt(i));
    const typed = (b) => (b >= 0x20 && b <= 0x7e && b !== 0x2f) || b >= 0xa0;
    // The bytes whose low six bits are `bits`: in the name, typed ones;
    // just past it, the terminating zero; beyond, anything.
    const continuations = (bits, at, end) => {
      if (at < end) return [bits, bits | 0x40, bits | 0x80, bits | 0xc0].filter(typed);
      if (at === end) return bits === 0 ? [0] : [];
      return [bits];
    };
    const likeness = (b) => {
      const c = String.fromCharCode(b);
      if (/[A-Za-z]/.test(c)) return 3;
      if (b >= 0xc0 && b !== 0xd7 && b !== 0xf7) return 2;
      return /[0-9]/.test(c) ? 1 : 0;
    };
    let best = null;
    let bestScore = null;
    // Names of `end` bytes, one character of `want` at a time; `beyond`
    // counts the bytes after the terminating zero that the reading took.
    const search = (pos, bytes, end, beyond) => {
      if (pos === want.length) {
        const score = [end + beyond, end, -bytes.reduce((sum, b) => sum + likeness(b), 0)];
        const k = score.findIndex((v, i) => !best || v !== bestScore[i]);
        const better = !best || (k >= 0 && score[k] < bestScore[k]);
        if (bytes.length === end && better) {
          best = bytes.slice();
          bestScore = score;
        }
        return;
      }
      if (bytes.length >= end) return;
      for (let u0 = 0x20; u0 <= 0xff; ++u0) {
        if (!typed(u0)) continue;
        if (u0 < 0x80) {
          if (want[pos] === u0) search(pos + 1, bytes.concat([u0]), end, beyond);
          continue;
        }
        const length = (u0 & 0xe0) === 0xc0 ? 2 : (u0 & 0xf0) === 0xe0 ? 3 : 4;
        const decoded = decodeTarget(u0, length, want, pos);
        if (!decoded) continue;
        const at = bytes.length + 1;
        // The character's last byte may lie past the name only if it is the name's last.
        let options = [[u0]];
        for (let k = 0; k < decoded.bits.length; ++k) {
          const next = [];
          for (const prefix of options) {
            for (const b of continuations(decoded.bits[k], at + k, end)) next.push(prefix.concat([b]));
          }
          options = next;
        }
        for (const option of options) {
          const inName = option.slice(0, Math.max(0, Math.min(option.length, end - bytes.length)));
          if (inName.length < option.length && pos + decoded.units !== want.length) continue;
          search(pos + decoded.units, bytes.concat(inName), end, beyond + Math.max(0, option.length - inName.length - 1));
        }
      }
    };
    for (let end = 1; end <= kNameCapacity; ++end) search(0, [], end, 0);
    return best ? String.fromCharCode.apply(null, best) : '';
  }

  // The continuation bits a lead byte `u0` of `length` bytes needs to read as
  // the code units of `want` from `pos`: {bits, units}, or null.
  function decodeTarget(u0, length, want, pos) {
    const t = want[pos];
    if (t === undefined) return null;
    if (length === 2) return t >> 6 === (u0 & 31) ? { bits: [t & 63], units: 1 } : null;
    if (length === 3) return t >> 12 === (u0 & 15) ? { bits: [(t >> 6) & 63, t & 63], units: 1 } : null;
    let value = t;
    let units = 1;
    // Past U+10FFFF the high half runs on to 0xDFFF.
    if (t >= 0xd800 && t <= 0xdfff && want[pos + 1] >= 0xdc00 && want[pos + 1] <= 0xdfff) {
      value = 0x10000 + (((t - 0xd800) << 10) | (want[pos + 1] - 0xdc00));
      units = 2;
    }
    if (value >> 18 !== (u0 & 7)) return null;
    return { bits: [(value >> 12) & 63, (value >> 6) & 63, value & 63], units };
  }

  // --- start ----------------------------------------------------------------

  // Makes the directory at once, then reads every stored picture into it;
  // the page holds input and requests back until that is done. What other
  // tabs save meanwhile is taken once the rest is read.
  async function start() {
    FS.mkdir(kDirectory);
    const heard = [];
    let listening = false;
    const hear = (name) => {
      if (!listening) heard.push(name);
      else takeLatest(name).then(() => changed(name));
    };
    listen(hear, () => listening);
    try {
      db = await openDatabase();
      await takeOver();
      const records = await pictures('readonly', (store, out) => {
        const r = store.openCursor();
        out.result = [];
        r.onsuccess = () => {
          const cursor = r.result;
          if (!cursor) return;
          out.result.push({ name: cursor.key, record: cursor.value });
          cursor.continue();
        };
      });
      // (No destructuring here: emscripten's minifier mangles it.)
      for (const entry of records) {
        const name = entry.name;
        if (typeof name === 'string' && name !== '' && !name.includes('/') && isRecord(entry.record)) {
          FS.writeFile(pathOf(name), entry.record.contents);
        }
      }
    } catch (e) {
      opening = 'the browser\'s storage cannot be opened (' + reason(e) + ')';
      console.error('paint16: ' + opening, e);
      notice('This browser gives paint16 no storage (' + reason(e) + '): pictures cannot be saved here. ' +
        'A private window, or storage blocked for this site, does that.');
    }
    listening = true;
    for (const name of heard) await takeLatest(name);
  }

  // What other tabs say: this version's tabs name what they saved and their
  // release; the pages up to 0.3.1 name what they saved in their database.
  function listen(hear, started) {
    if (typeof BroadcastChannel !== 'function') return;
    channel = new BroadcastChannel(kChannel);
    channel.onmessage = (e) => {
      const name = e.data && e.data.saved;
      if (e.data && e.data.release && later(e.data.release, kPaint16Release)) {
        notice('paint16 ' + e.data.release + ' is open in another tab; reload this page to have it here too.');
      }
      if (typeof name === 'string') hear(name);
    };
    channel.postMessage({ opened: true, release: kPaint16Release });
    const former = new BroadcastChannel(kFormerChannel);
    former.onmessage = async (e) => {
      const name = e.data && e.data.saved;
      if (typeof name !== 'string' || !db || !started()) return;
      try {
        const taken = await takeOver(name);
        for (const n of taken) hear(n);
      } catch (err) {
        console.error('paint16: cannot take ' + name + ' over', err);
      }
    };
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
    get persistence() {
      return persistence;
    },
    onNotice: (f) => noticeListeners.push(f),
    takeLatest,
    nameProblem,
    fileProblem,
    pictureKept,
    pictureChanged,
    onChange: (f) => changeListeners.push(f),
  };
})();

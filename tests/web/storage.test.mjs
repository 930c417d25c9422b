// Pictures saved in the page stay in the browser's storage: through a
// reload, through closing the browser a moment after a Save, and through
// other tabs saving theirs. A Save the storage refuses says so.
import assert from 'node:assert/strict';
import { mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { test } from 'node:test';
import {
  drawSomething, firstDifference, Input, interior, launchWithProfile, load, openPaint16, readRgb, reopen, runNatively,
  saveAs, serverAndBrowser, settled, shownScreen, TabInput, temporaryDirectory,
} from './support.mjs';

const web = serverAndBrowser();

test('Save, reload, Load gives the picture back', async () => {
  const context = await web.browser.newContext({ viewport: { width: 900, height: 620 } });
  let page = await openPaint16(context, web.server.url);
  await drawSomething(new Input(page));
  await saveAs(new Input(page), 'ROUND');
  const drawn = interior(await shownScreen(page));
  assert.deepEqual(await page.evaluate(() => window.paint16.files()), ['ROUND']);

  await page.reload();
  await page.waitForFunction(() => window.paint16 && window.paint16.frames >= 1);
  await settled(page);
  assert.notDeepEqual(interior(await shownScreen(page)), drawn, 'a new session starts blank');
  assert.deepEqual(await page.evaluate(() => window.paint16.files()), ['ROUND']);
  await page.waitForSelector('#files a[data-picture="ROUND"]');
  const input = new Input(page);
  await input.click(160, 30);
  await input.type('ROUND');
  await input.keys(['Enter'], [13]);
  assert.deepEqual(interior(await shownScreen(page)), drawn);
  await context.close();
});

test('a picture saved a moment before the browser closes is there when it opens again', async () => {
  const profile = temporaryDirectory();
  try {
    let context = await launchWithProfile(profile);
    let page = await openPaint16(context, web.server.url);
    await drawSomething(new Input(page));
    await saveAs(new Input(page), 'KEEP');
    const saved = Buffer.from(await page.evaluate(() => Array.from(window.paint16.readPicture('KEEP'))));
    await new Promise((r) => setTimeout(r, 1000));
    await context.close();

    context = await launchWithProfile(profile);
    page = await openPaint16(context, web.server.url);
    assert.deepEqual(await page.evaluate(() => window.paint16.files()), ['KEEP']);
    const kept = Buffer.from(await page.evaluate(() => Array.from(window.paint16.readPicture('KEEP'))));
    assert.ok(kept.equals(saved));
    await context.close();
  } finally {
    rmSync(profile, { recursive: true, force: true });
  }
});

const kViewport = { width: 900, height: 620 };

// The pictures in the page's IndexedDB database, name to bytes, read apart
// from the page's own code.
function storedPictures(page) {
  return page.evaluate(
    () =>
      new Promise((resolve, reject) => {
        const r = indexedDB.open('paint16');
        r.onerror = () => reject(r.error);
        r.onsuccess = () => {
          const out = {};
          const t = r.result.transaction(['pictures'], 'readonly');
          const c = t.objectStore('pictures').openCursor();
          c.onsuccess = () => {
            const cursor = c.result;
            if (!cursor) return;
            if (cursor.value.contents) out[cursor.key] = Array.from(cursor.value.contents);
            cursor.continue();
          };
          t.oncomplete = () => {
            r.result.close();
            resolve(out);
          };
        };
      }),
  );
}

// The bytes of the picture file `name` in the page's directory.
const picture = (page, name) => page.evaluate((n) => Array.from(window.paint16.readPicture(n)), name);

test('two tabs keep each other\'s pictures, list them, load them, and all are there after a reload', async () => {
  const context = await web.browser.newContext({ viewport: kViewport });
  const a = await openPaint16(context, web.server.url);
  const b = await openPaint16(context, web.server.url);
  const inA = new TabInput(a);
  const inB = new TabInput(b);
  await drawSomething(inB, 157);
  await saveAs(inB, 'BPIC');
  const drawnB = interior(await shownScreen(b));
  await drawSomething(inA, 247, [200, 100]);
  await saveAs(inA, 'APIC');
  const drawnA = interior(await shownScreen(a));
  await saveAs(inB, 'BPIC2');

  const stored = await storedPictures(a);
  assert.deepEqual(Object.keys(stored).sort(), ['APIC', 'BPIC', 'BPIC2']);
  assert.deepEqual(stored.APIC, await picture(a, 'APIC'));
  assert.deepEqual(stored.BPIC, await picture(b, 'BPIC'));

  // Each tab's list follows the other's Saves.
  await a.waitForSelector('#files a[data-picture="BPIC2"]');
  await b.waitForSelector('#files a[data-picture="APIC"]');
  assert.deepEqual(await a.evaluate(() => window.paint16.files()), ['APIC', 'BPIC', 'BPIC2']);

  await load(inA, 'BPIC');
  assert.deepEqual(interior(await shownScreen(a)), drawnB);
  await load(inB, 'APIC');
  assert.deepEqual(interior(await shownScreen(b)), drawnA);

  for (const page of [a, b]) {
    await reopen(page);
    assert.deepEqual(await page.evaluate(() => window.paint16.files()), ['APIC', 'BPIC', 'BPIC2']);
  }
  await context.close();
});

// Holds back, in the tab it runs in, what the page does once an IndexedDB
// transaction has completed, until window.release() is called; counts in
// window.held the transactions held so far.
function holdCompletions() {
  let release;
  const released = new Promise((r) => (release = r));
  window.held = 0;
  window.release = release;
  const own = Object.getOwnPropertyDescriptor(IDBTransaction.prototype, 'oncomplete');
  Object.defineProperty(IDBTransaction.prototype, 'oncomplete', {
    configurable: true,
    get() {
      return own.get.call(this);
    },
    set(f) {
      this.addEventListener('complete', (e) => {
        ++window.held;
        released.then(() => f.call(this, e));
      });
    },
  });
}

test('a tab that opens while another saves lists the picture saved meanwhile', async () => {
  const context = await web.browser.newContext({ viewport: kViewport });
  const a = await openPaint16(context, web.server.url);
  const b = await context.newPage();
  await b.addInitScript(holdCompletions);
  await b.goto(web.server.url);
  // B has read the stored pictures; what it does with them waits.
  await b.waitForFunction(() => window.held > 0);
  await saveAs(new TabInput(a), 'MEANWHI');
  await b.evaluate(() => window.release());
  await b.waitForFunction(() => window.paint16 && window.paint16.frames >= 1);
  await b.waitForSelector('#files a[data-picture="MEANWHI"]');
  assert.deepEqual(await b.evaluate(() => window.paint16.files()), ['MEANWHI']);
  await context.close();
});

test('the first Save asks the browser to keep the storage, and the page knows its answer', async () => {
  const context = await web.browser.newContext({ viewport: kViewport });
  const page = await openPaint16(context, web.server.url);
  assert.equal(await page.evaluate(() => window.paint16.persistence), null);
  await saveAs(new Input(page), 'KEPT');
  await page.waitForFunction(() => ['granted', 'denied'].includes(window.paint16.persistence));
  await context.close();
});

test('the later of two Saves of one name wins whole, in storage and in both tabs', async () => {
  const context = await web.browser.newContext({ viewport: kViewport });
  const a = await openPaint16(context, web.server.url);
  const b = await openPaint16(context, web.server.url);
  const inA = new TabInput(a);
  const inB = new TabInput(b);
  await drawSomething(inA, 157);
  await saveAs(inA, 'SAME');
  await drawSomething(inB, 247, [200, 100]);
  await saveAs(inB, 'SAME');
  const drawnB = interior(await shownScreen(b));
  assert.deepEqual((await storedPictures(a)).SAME, await picture(b, 'SAME'));
  await load(inA, 'SAME');
  assert.deepEqual(interior(await shownScreen(a)), drawnB);

  // Both at once: the stored picture is one of the two, and every tab loads that one.
  await drawSomething(inA, 187, [150, 150]);
  await drawSomething(inB, 277, [300, 80]);
  const both = [interior(await shownScreen(a)), interior(await shownScreen(b))];
  await Promise.all([inA.click(220, 30), inB.click(220, 30)]);
  const c = await openPaint16(context, web.server.url);
  await load(new TabInput(c), 'SAME');
  const kept = interior(await shownScreen(c));
  assert.ok(both.some((drawn) => drawn.equals(kept)), 'the stored picture is one of the two saved, not a mix');
  for (const [page, input] of [[a, inA], [b, inB]]) {
    await load(input, 'SAME');
    assert.deepEqual(interior(await shownScreen(page)), kept);
  }
  await context.close();
});

// IndexedDB made to refuse each write as a full storage does, or to abort it.
function failingStorage() {
  const put = IDBObjectStore.prototype.put;
  IDBObjectStore.prototype.put = function (...args) {
    if (window.storageFails === 'quota') throw new DOMException('the quota is used up', 'QuotaExceededError');
    const request = put.apply(this, args);
    if (window.storageFails === 'abort') this.transaction.abort();
    return request;
  };
}

test('a Save the storage refuses or aborts is a failed Save: the box says so and the earlier copy stays', async () => {
  const context = await web.browser.newContext({ viewport: kViewport });
  await context.addInitScript(failingStorage);
  const page = await openPaint16(context, web.server.url);
  const input = new Input(page);
  await drawSomething(input);
  await page.evaluate(() => (window.storageFails = 'quota'));
  await saveAs(input, 'NEWPIC');

  // The screen is the native one after a Save that cannot be written (there
  // NEWPIC is a directory): the "Cannot Save File" box waits for a key.
  const dir = temporaryDirectory();
  try {
    mkdirSync(join(dir, 'NEWPIC'));
    writeFileSync(join(dir, 'script'), input.text());
    const run = runNatively(['--replay', 'script', '--screenshot', 'shot.png'], dir);
    assert.equal(run.status, 0, run.stderr);
    assert.match(run.stderr, /NEWPIC/);
    assert.equal(firstDifference(await shownScreen(page), readRgb(readFileSync(join(dir, 'shot.png'))).rgb), null);
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
  assert.doesNotMatch(await page.title(), /NEWPIC/);
  await input.keys(['q'], [113]);

  await page.evaluate(() => (window.storageFails = ''));
  await saveAs(input, 'OKPIC');
  const earlier = await picture(page, 'OKPIC');
  await input.click(157, 420);
  await input.click(300, 350);  // the white around the rectangle filled blue
  for (const fails of ['quota', 'abort']) {
    await page.evaluate((f) => (window.storageFails = f), fails);
    await input.click(220, 30);
    const box = (await shownScreen(page)).subarray((220 * 640 + 250) * 3, (220 * 640 + 250) * 3 + 3);
    assert.deepEqual([...box], [255, 255, 85], `${fails}: the box is up`);
    await input.keys(['q'], [113]);
    assert.deepEqual((await storedPictures(page)).OKPIC, earlier, fails);
    assert.deepEqual(await picture(page, 'OKPIC'), earlier, fails);
    assert.deepEqual(await page.evaluate(() => window.paint16.files()), ['OKPIC'], fails);
  }

  // An upload the storage aborts is refused, and neither it nor a scratch name is listed.
  const upload = await page.evaluate((b) => window.paint16.uploadPicture('UPL', new Uint8Array(b)), earlier);
  assert.equal(upload.ok, false);
  assert.match(upload.text, /cannot keep UPL/);
  assert.deepEqual(await page.evaluate(() => window.paint16.files()), ['OKPIC']);

  // Once the storage takes writes again, so does Save.
  await page.evaluate(() => (window.storageFails = ''));
  await input.click(220, 30);
  const now = await picture(page, 'OKPIC');
  assert.notDeepEqual(now, earlier);
  assert.deepEqual((await storedPictures(page)).OKPIC, now);
  await reopen(page);
  assert.deepEqual(await page.evaluate(() => window.paint16.files()), ['OKPIC']);
  assert.deepEqual(Object.keys(await storedPictures(page)), ['OKPIC']);
  await context.close();
});

test('the pictures an earlier version kept open, and its stray scratch records are not listed', async () => {
  const context = await web.browser.newContext({ viewport: kViewport });
  const page = await openPaint16(context, web.server.url);
  const input = new Input(page);
  await drawSomething(input);
  await saveAs(input, 'PIC');
  const drawn = interior(await shownScreen(page));
  const bytes = await picture(page, 'PIC');
  // What emscripten's file system wrote for a directory: the directory itself, the picture, a scratch file.
  await page.evaluate(
    (b) =>
      new Promise((resolve, reject) => {
        const r = indexedDB.open('/pictures', 21);
        r.onupgradeneeded = () => r.result.createObjectStore('FILE_DATA').createIndex('timestamp', 'timestamp');
        r.onsuccess = () => {
          const t = r.result.transaction(['FILE_DATA'], 'readwrite');
          const store = t.objectStore('FILE_DATA');
          const timestamp = new Date();
          store.put({ timestamp, mode: 16877 }, '/pictures');
          store.put({ timestamp, mode: 33188, contents: new Uint8Array(b) }, '/pictures/OLD');
          store.put({ timestamp, mode: 33188, contents: new Uint8Array(b) }, '/pictures/.OLD.tmp-42-2');
          t.oncomplete = () => {
            r.result.close();
            resolve();
          };
          t.onabort = () => reject(t.error);
        };
      }),
    bytes,
  );
  await reopen(page);
  assert.deepEqual(await page.evaluate(() => window.paint16.files()), ['OLD', 'PIC']);
  await load(new Input(page), 'OLD');
  assert.deepEqual(interior(await shownScreen(page)), drawn);
  await context.close();
});

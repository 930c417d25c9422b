// The page across an update: a tab of an earlier release stays open while
// the site moves to this build, and both save. Every picture is there after
// a reload, and 0.2.0's pictures with accented names open under the names
// typed. The earlier releases are built from their commits once, into
// build/old-pages/ (scripts/build-old-page.sh).
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import {
  drawSomething, interior, launchBrowser, load, openPaint16, saveAs, settled, shownScreen, Site, sourceDir, startServer,
  TabInput, webDir,
} from './support.mjs';

// The last commit of each release.
const kReleases = [
  { release: '0.2.0', commit: 'c3b8eaf' },
  { release: '0.3.1', commit: '419ddf6' },
];

function oldPage(commit) {
  const run = spawnSync(join(sourceDir, 'scripts', 'build-old-page.sh'), [commit], { encoding: 'utf8' });
  if (run.status !== 0) throw new Error(`the page of ${commit} did not build:\n${run.stderr}`);
  return run.stdout.trim();
}

const web = { browser: null };
const site = new Site();
let server = null;
const pages = {};

before(async () => {
  for (const r of kReleases) pages[r.release] = oldPage(r.commit);
  site.serve(pages[kReleases[0].release]);
  server = await startServer(site.root);
  web.browser = await launchBrowser();
});
after(async () => {
  await web.browser?.close();
  server?.stop();
  site.remove();
});

const kViewport = { width: 900, height: 620 };

// This build's page in `page`. An earlier release's service worker answers
// from its copy until the browser has checked for a new one, which it does
// after a navigation when it comes to it; the test asks at once.
async function reloadUntilNew(page) {
  for (let i = 0; i < 50; ++i) {
    await page.reload();
    await page.waitForFunction(() => window.paint16 && window.paint16.frames >= 1);
    if (await page.evaluate(() => 'release' in window.paint16)) return settled(page);
    await page.evaluate(async () => {
      const registration = await navigator.serviceWorker.getRegistration();
      if (!registration) return;
      const changed = new Promise((resolve) => navigator.serviceWorker.addEventListener('controllerchange', resolve));
      await registration.update();
      await Promise.race([changed, new Promise((resolve) => setTimeout(resolve, 2000))]);
    });
  }
  throw new Error('the page of this build never came');
}

// Until the earlier release's database holds `name`: 0.2.0 writes it back
// a moment after the Save.
function storedByOld(page, name) {
  return page.waitForFunction(
    (n) =>
      new Promise((resolve) => {
        const r = indexedDB.open('/pictures');
        r.onsuccess = () => {
          const q = r.result.transaction(['FILE_DATA']).objectStore('FILE_DATA').getKey('/pictures/' + n);
          q.onsuccess = () => {
            r.result.close();
            resolve(q.result !== undefined);
          };
        };
      }),
    name,
  );
}

const files = (page) => page.evaluate(() => window.paint16.files());

for (const { release } of kReleases) {
  test(`a tab of ${release} left open across the update deletes and replaces nothing the new page saved`, async () => {
    site.serve(pages[release]);
    const context = await web.browser.newContext({ viewport: kViewport });
    try {
      const old = await openPaint16(context, server.url);
      const inOld = new TabInput(old);
      await drawSomething(inOld, 157);
      await saveAs(inOld, 'FIRST');
      await storedByOld(old, 'FIRST');
      const drawn = { FIRST: interior(await shownScreen(old)) };

      site.serve(webDir);
      const now = await openPaint16(context, server.url);
      await reloadUntilNew(now);
      assert.deepEqual(await files(now), ['FIRST'], 'the earlier pictures are taken over');
      const inNew = new TabInput(now);
      await drawSomething(inNew, 247, [200, 100]);
      await saveAs(inNew, 'NEWPIC');
      drawn.NEWPIC = interior(await shownScreen(now));

      await drawSomething(inOld, 187, [150, 150]);
      await saveAs(inOld, 'OLD2');
      drawn.OLD2 = interior(await shownScreen(old));
      // The old tab saves its whole directory again, FIRST and OLD2 among it.
      await saveAs(inOld, 'FIRST');
      drawn.FIRST = interior(await shownScreen(old));
      await storedByOld(old, 'OLD2');
      // (and FIRST with it: 0.2.0 writes the whole directory at once)
      await new Promise((r) => setTimeout(r, 500));

      for (const page of [now, old]) {
        await reloadUntilNew(page);
        assert.deepEqual(await files(page), ['FIRST', 'NEWPIC', 'OLD2']);
        for (const name of ['FIRST', 'NEWPIC', 'OLD2']) {
          await load(new TabInput(page), name);
          assert.ok(interior(await shownScreen(page)).equals(drawn[name]), `${name} after reloading`);
        }
      }
    } finally {
      await context.close();
    }
  });
}

// Keys as a keyboard that types the character gives them; Playwright's own
// keyboard types only the characters of a US layout.
function typeKeys(page, text) {
  return page.evaluate((t) => {
    const screen = document.getElementById('screen');
    for (const c of t) screen.dispatchEvent(new KeyboardEvent('keydown', { key: c, bubbles: true, cancelable: true }));
  }, text);
}

test('pictures 0.2.0 saved under accented names are listed and opened under the names typed', async () => {
  site.serve(pages['0.2.0']);
  const context = await web.browser.newContext({ viewport: kViewport });
  try {
    const old = await openPaint16(context, server.url);
    const input = new TabInput(old);
    const drawn = {};
    // ÉTÉ was stored as "ɔɀ", é with a byte from beyond the name, ÿ as two
    // halves of a character past U+10FFFF, and "ÁB" as "B", which nothing
    // tells from a picture typed as B.
    const cases = [
      { typed: 'ÉTÉ', listed: 'ÉTÉ', swatch: 157 },
      { typed: 'é', listed: 'é', swatch: 187 },
      { typed: 'MÜß', listed: 'MÜß', swatch: 217 },
      { typed: 'ÿ', listed: 'ÿ', swatch: 277 },
      { typed: 'ÁB', listed: 'B', swatch: 247 },
    ];
    for (const c of cases) {
      await drawSomething(input, c.swatch);
      await input.click(290, 30);
      await input.click(220, 30);
      await typeKeys(old, c.typed);
      await input.keys(['Enter'], [13]);
      drawn[c.listed] = interior(await shownScreen(old));
    }
    await storedByOld(old, 'B');
    site.serve(webDir);
    const now = await openPaint16(context, server.url);
    await reloadUntilNew(now);
    assert.deepEqual(await files(now), cases.map((c) => c.listed).sort());
    const inNew = new TabInput(now);
    for (const c of cases) {
      await inNew.click(160, 30);
      await typeKeys(now, c.listed);
      await inNew.keys(['Enter'], [13]);
      assert.ok(interior(await shownScreen(now)).equals(drawn[c.listed]), `${c.typed} opens as ${c.listed}`);
    }
  } finally {
    await context.close();
  }
});

// What a later release stored, written as its page writes it.
function storeAsLater(page, name, release) {
  return page.evaluate(
    ([n, r]) =>
      new Promise((resolve, reject) => {
        const open = indexedDB.open('paint16');
        open.onsuccess = () => {
          const t = open.result.transaction(['pictures'], 'readwrite');
          t.objectStore('pictures').put({ contents: new Uint8Array(549 * 359).fill(9), timestamp: Date.now(), release: r }, n);
          t.oncomplete = () => {
            open.result.close();
            resolve();
          };
          t.onabort = () => reject(t.error);
        };
      }),
    [name, release],
  );
}

test('this page never replaces what a later release stored, and says when a later release is open', async () => {
  site.serve(webDir);
  const context = await web.browser.newContext({ viewport: kViewport });
  try {
    const page = await openPaint16(context, server.url);
    await storeAsLater(page, 'LATER', '99.0.0');
    const input = new TabInput(page);
    await drawSomething(input);
    await saveAs(input, 'LATER');
    const said = await page.evaluate(() => document.getElementById('said').textContent.trim());
    assert.equal(said, 'Cannot Save File');
    await input.keys(['q'], [113]);
    await page.reload();
    await page.waitForFunction(() => window.paint16 && window.paint16.frames >= 1);
    await settled(page);
    assert.ok(Buffer.from(await page.evaluate(() => Array.from(window.paint16.readPicture('LATER')))).every((b) => b === 9));
    // A tab of a later release says it is open.
    await page.evaluate(() => new BroadcastChannel('paint16-storage').postMessage({ opened: true, release: '99.0.0' }));
    await page.waitForFunction(() => /paint16 99\.0\.0 is open in another tab/.test(document.getElementById('notice').textContent));
  } finally {
    await context.close();
  }
});

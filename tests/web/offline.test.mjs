// Installable and offline: the manifest and the icons it names, a favicon and
// no failed request on a fresh load; after one visit the page opens and
// works with no network; the server sends the build's gzipped files; and
// until the first frame the page says what is loading.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { PNG } from 'pngjs';
import { firstDifference, Input, openPaint16, replayNatively, serverAndBrowser, settled, shownScreen } from './support.mjs';

const web = serverAndBrowser();

test('a fresh load fails no request, and the manifest names the icons the install draws', async () => {
  const context = await web.browser.newContext();
  const failed = [];
  context.on('response', (r) => { if (r.status() >= 400) failed.push(`${r.status()} ${r.url()}`); });
  context.on('requestfailed', (r) => failed.push(`failed ${r.url()}`));
  const page = await openPaint16(context, web.server.url);
  await page.waitForLoadState('networkidle');
  assert.deepEqual(failed, []);
  const icon = await page.evaluate(() => document.querySelector('link[rel=icon]').href);
  assert.equal((await context.request.get(icon)).status(), 200);
  const manifestUrl = await page.evaluate(() => document.querySelector('link[rel=manifest]').href);
  const manifest = await (await context.request.get(manifestUrl)).json();
  assert.equal(manifest.name, 'paint16');
  assert.ok(manifest.icons.some((i) => Number(i.sizes.split('x')[0]) >= 192), 'an icon of 192 pixels or more');
  for (const { src, sizes, type } of manifest.icons) {
    const response = await context.request.get(new URL(src, manifestUrl).href);
    assert.equal(response.status(), 200, src);
    assert.equal(type, 'image/png');
    const png = PNG.sync.read(await response.body());
    assert.equal(`${png.width}x${png.height}`, sizes, src);
  }
  await context.close();
});

test('after one visit the page opens and works offline', async () => {
  const context = await web.browser.newContext({ viewport: { width: 900, height: 620 } });
  const page = await openPaint16(context, web.server.url);
  // The worker takes the page over once it has kept every file.
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null);
  await context.setOffline(true);
  await page.reload();
  await page.waitForFunction(() => window.paint16 && window.paint16.frames >= 1);
  const input = new Input(page);
  await input.click(55, 55);
  await input.drag([[120, 60], [500, 300]]);
  await input.click(220, 30);
  await settled(page);
  const script = await page.evaluate(() => window.paint16.recording());
  const native = replayNatively(script);
  assert.equal(firstDifference(await shownScreen(page), native.screen.rgb), null);
  assert.ok(await page.evaluate(() => window.paint16.allFiles().NONAME), 'saved offline');
  await context.close();
});

test('the server sends the gzipped files, and a first visit moves under 200 KB', async () => {
  const context = await web.browser.newContext();
  const page = await context.newPage();
  const cdp = await context.newCDPSession(page);
  await cdp.send('Network.enable');
  let bytes = 0;
  const encodings = {};
  cdp.on('Network.loadingFinished', (e) => { bytes += e.encodedDataLength; });
  cdp.on('Network.responseReceived', (e) => {
    encodings[new URL(e.response.url).pathname] = e.response.headers['Content-Encoding'] ?? e.response.headers['content-encoding'];
  });
  await page.goto(web.server.url);
  await page.waitForFunction(() => window.paint16 && window.paint16.frames >= 1);
  await settled(page);
  for (const path of ['/', '/index.js', '/index.wasm']) assert.equal(encodings[path], 'gzip', path);
  assert.ok(bytes < 200 * 1024, `${bytes} bytes`);
  await context.close();
});

test('on a slow network the page shows what is loading, and how much has come', async () => {
  const context = await web.browser.newContext();
  const page = await context.newPage();
  const cdp = await context.newCDPSession(page);
  await cdp.send('Network.enable');
  // About 400 kbit/s down, 400 ms round trips: slow 3G.
  await cdp.send('Network.emulateNetworkConditions', {
    offline: false, latency: 400, downloadThroughput: 50 * 1024, uploadThroughput: 50 * 1024,
  });
  const seen = new Set();
  await page.exposeFunction('noteLoading', (text) => seen.add(text));
  await page.addInitScript(() => {
    new MutationObserver(() => {
      const text = document.getElementById('loading-text');
      if (text) window.noteLoading(text.textContent);
    }).observe(document, { subtree: true, childList: true, characterData: true });
  });
  await page.goto(web.server.url);
  assert.match(await page.textContent('#loading'), /Loading paint16/);
  await page.waitForFunction(() => window.paint16 && window.paint16.frames >= 1, null, { timeout: 60000 });
  assert.equal(await page.$('#loading'), null, 'the loading line goes with the first frame');
  const counts = [...seen].map((t) => t.match(/(\d+) KB/)?.[1]).filter(Boolean).map(Number);
  assert.ok(counts.length >= 2 && counts[counts.length - 1] > counts[0], `progress: ${[...seen].join(' | ')}`);
  await context.close();
});

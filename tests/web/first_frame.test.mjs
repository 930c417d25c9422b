// The page's first frame is the native start-up screen, pixel for pixel,
// at a whole scale and without smoothing.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { PNG } from 'pngjs';
import {
  firstDifference, Input, openPaint16, replayNatively, serverAndBrowser, settled, shownScreen,
} from './support.mjs';

const web = serverAndBrowser();

test('the first frame equals the native start-up screen', async () => {
  // An empty script ends at the first mouse read, on the start-up screen.
  const native = replayNatively('');
  assert.equal(native.status, 0, native.stderr);
  const context = await web.browser.newContext({ viewport: { width: 900, height: 620 } });
  const page = await openPaint16(context, web.server.url);
  assert.equal(await page.evaluate(() => window.paint16.scale), 1);
  assert.equal(firstDifference(await shownScreen(page), native.screen.rgb), null);
  await context.close();
});

// Each screen pixel is a block of scale x scale device pixels, whatever the
// device's pixel ratio.
for (const { viewport, ratio, scale } of [
  { viewport: { width: 1400, height: 1100 }, ratio: 1, scale: 2 },
  { viewport: { width: 900, height: 620 }, ratio: 2, scale: 2 },
  // Room for 4 at a ratio of 3, but only 3 gives whole CSS pixels.
  { viewport: { width: 1000, height: 800 }, ratio: 3, scale: 3 },
]) {
  test(`at a pixel ratio of ${ratio} the page shows every screen pixel as a ${scale}x${scale} block`, async () => {
    const native = replayNatively('');
    const context = await web.browser.newContext({ viewport, deviceScaleFactor: ratio });
    const page = await openPaint16(context, web.server.url);
    assert.equal(await page.evaluate(() => window.paint16.scale), scale);
    // The whole page in device pixels: the canvas starts on a whole one.
    const page_shot = PNG.sync.read(await page.screenshot({ scale: 'device' }));
    const box = await page.locator('#screen').boundingBox();
    const [left, top] = [box.x * ratio, box.y * ratio];
    for (const edge of [left, top]) assert.ok(Number.isInteger(edge), `edge at ${edge}`);
    assert.deepEqual([box.width * ratio, box.height * ratio].map(Math.round), [640 * scale, 480 * scale]);
    const [w, h] = [640 * scale, 480 * scale];
    const shown = Buffer.alloc(640 * 480 * 3);
    for (let y = 0; y < h; ++y) {
      for (let x = 0; x < w; ++x) {
        const i = ((y + Math.round(top)) * page_shot.width + x + Math.round(left)) * 4;
        const shot = page_shot;
        const j = (Math.floor(y / scale) * 640 + Math.floor(x / scale)) * 3;
        if (x % scale === 0 && y % scale === 0) shot.data.copy(shown, j, i, i + 3);
        else if (shot.data.compare(shown, j, j + 3, i, i + 3) !== 0) {
          assert.fail(`device pixel (${x}, ${y}) differs from its block's first`);
        }
      }
    }
    assert.equal(firstDifference(shown, native.screen.rgb), null);
    await context.close();
  });
}

test('a still screen is not presented again, and a change presents only its rectangle', async () => {
  const context = await web.browser.newContext({ viewport: { width: 900, height: 620 } });
  const page = await openPaint16(context, web.server.url);
  const input = new Input(page);
  await input.move(300, 300);
  const still = await page.evaluate(() => window.paint16.frames);
  await new Promise((r) => setTimeout(r, 500));
  assert.equal(await page.evaluate(() => window.paint16.frames), still);
  // Light red picked: the colour box shows it, and nothing else changes.
  await input.click(217, 450);
  assert.equal(await page.evaluate(() => window.paint16.frames), still + 1);
  assert.deepEqual(await page.evaluate(() => window.paint16.lastPresent), { x: 31, y: 421, width: 49, height: 29 });
  await context.close();
});

// IndexedDB made slow: its open succeeds only after kDelayMs.
const kDelayMs = 1500;
function slowIndexedDb(delay) {
  const open = IDBFactory.prototype.open;
  IDBFactory.prototype.open = function (...args) {
    const request = open.apply(this, args);
    let handler = null;
    Object.defineProperty(request, 'onsuccess', { set: (h) => { handler = h; }, get: () => handler });
    request.addEventListener('success', (e) => setTimeout(() => handler && handler.call(request, e), delay));
    return request;
  };
}

test('the first frame waits for no storage, and input given meanwhile is taken once the pictures are read', async () => {
  const context = await web.browser.newContext({ viewport: { width: 900, height: 620 } });
  await context.addInitScript(slowIndexedDb, kDelayMs);
  const start = Date.now();
  const page = await openPaint16(context, web.server.url);
  assert.ok(Date.now() - start < kDelayMs, `the first frame came after ${Date.now() - start} ms`);
  const box = await page.locator('#screen').boundingBox();
  const click = async (x, y) => {
    await page.mouse.move(box.x + x + 0.5, box.y + y + 0.5);
    await page.mouse.down();
    await page.mouse.up();
  };
  // Line tool, a line, and Save: all before the storage is read.
  await click(55, 55);
  await click(120, 60);
  await click(300, 200);
  await click(220, 30);
  assert.equal(await page.evaluate(() => window.paint16.frames), 1, 'nothing was taken before the storage was read');
  assert.ok(Date.now() - start < kDelayMs, 'the clicks were given before the storage was read');
  await settled(page);
  assert.ok((await page.evaluate(() => window.paint16.allFiles())).NONAME, 'the Save was done');
  await context.close();
});

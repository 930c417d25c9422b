// The page's first frame is the native start-up screen, pixel for pixel,
// at a whole scale and without smoothing.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { PNG } from 'pngjs';
import { firstDifference, launchBrowser, openPaint16, replayNatively, shownScreen, startServer } from './support.mjs';

let server;
let browser;
before(async () => {
  server = await startServer();
  browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
  server?.stop();
});

test('the first frame equals the native start-up screen', async () => {
  // An empty script ends at the first mouse read, on the start-up screen.
  const native = replayNatively('');
  assert.equal(native.status, 0, native.stderr);
  const context = await browser.newContext({ viewport: { width: 900, height: 620 } });
  const page = await openPaint16(context, server.url);
  assert.equal(await page.evaluate(() => window.paint16.scale), 1);
  assert.equal(firstDifference(await shownScreen(page), native.screen.rgb), null);
  await context.close();
});

test('a larger page shows every screen pixel as a whole block of the same colour', async () => {
  const native = replayNatively('');
  const context = await browser.newContext({ viewport: { width: 1400, height: 1100 }, deviceScaleFactor: 1 });
  const page = await openPaint16(context, server.url);
  assert.equal(await page.evaluate(() => window.paint16.scale), 2);
  const box = await page.locator('#screen').boundingBox();
  assert.deepEqual([box.width, box.height], [1280, 960]);
  const shot = PNG.sync.read(await page.locator('#screen').screenshot());
  assert.deepEqual([shot.width, shot.height], [1280, 960]);
  const shown = Buffer.alloc(640 * 480 * 3);
  for (let y = 0; y < 960; ++y) {
    for (let x = 0; x < 1280; ++x) {
      const i = (y * 1280 + x) * 4;
      const j = (Math.floor(y / 2) * 640 + Math.floor(x / 2)) * 3;
      if (x % 2 === 0 && y % 2 === 0) shot.data.copy(shown, j, i, i + 3);
      else assert.deepEqual([...shot.data.subarray(i, i + 3)], [...shown.subarray(j, j + 3)], `page pixel (${x}, ${y})`);
    }
  }
  assert.equal(firstDifference(shown, native.screen.rgb), null);
  await context.close();
});

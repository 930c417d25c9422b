// The strongest check: a session recorded in the page, downloaded as the
// page offers it, replays with the native program to the same screen and
// the same files, scratch files included.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { test } from 'node:test';
import {
  firstDifference, Input, openPaint16, pageFiles, replayNatively, serverAndBrowser, settled, shownScreen,
} from './support.mjs';

const web = serverAndBrowser();

test('a session recorded in the page replays natively to the same screen and files', async () => {
  const context = await web.browser.newContext({ viewport: { width: 1400, height: 1100 }, acceptDownloads: true });
  const page = await openPaint16(context, web.server.url);
  const input = new Input(page);

  // Pencil strokes, quick and with pauses, in green.
  await input.click(187, 420);
  await input.click(25, 55);
  await input.drag([[130, 70], [150, 90], [170, 80], [200, 120], [230, 100]]);
  await page.mouse.move(300, 300);
  await page.mouse.down();
  for (let i = 0; i < 40; ++i) await page.mouse.move(300 + i * 7, 300 + (i % 5) * 9);
  await page.mouse.up();
  // A circle, an ellipse filled with a pattern, a spiral.
  await input.click(25, 85);
  await input.drag([[400, 150], [430, 170], [460, 190]]);
  await input.click(410, 420);
  await input.click(55, 85);
  await input.drag([[250, 300], [300, 330], [340, 360]]);
  await input.click(55, 145);
  await input.drag([[500, 300], [540, 330]]);
  // Save As under a typed name, with the prompt box and its scratch file.
  await input.click(290, 30);
  await input.type('SKETCH');
  await input.keys(['Enter'], [13]);
  // Rotate a region, which parks it in a scratch file.
  await input.click(40, 310);
  await input.drag([[150, 150], [250, 230]]);
  await input.click(220, 30);
  await input.click(585, 450);

  const [download] = await Promise.all([page.waitForEvent('download'), page.click('#recording')]);
  const script = readFileSync(await download.path(), 'utf8');
  assert.match(script, /^# paint16 session/);
  assert.match(script, /\nkey 83\n/, 'the typed name is in the recording');

  const native = replayNatively(script);
  assert.equal(native.status, 0, native.stderr);
  assert.equal(firstDifference(await shownScreen(page), native.screen.rgb), null);
  const files = await pageFiles(page);
  assert.ok(files.SKETCH, 'the page saved SKETCH');
  assert.deepEqual(Object.keys(files).sort(), Object.keys(native.files).sort());
  for (const name of Object.keys(native.files)) assert.ok(files[name].equals(native.files[name]), name);
  await context.close();
});

test('undo and redo keys in the page are recorded and replay natively to the same screen', async () => {
  const context = await web.browser.newContext({ viewport: { width: 900, height: 620 } });
  const page = await openPaint16(context, web.server.url);
  const input = new Input(page);
  await input.click(55, 55);
  await input.drag([[120, 60], [500, 300]]);
  await input.drag([[120, 300], [500, 80]]);
  await input.click(25, 115);
  await input.drag([[200, 200], [300, 350]]);
  for (const key of ['Control+z', 'Control+z', 'Control+y', 'Control+Shift+Z', 'Control+z']) {
    await page.keyboard.press(key);
    await settled(page);
  }
  const script = await page.evaluate(() => window.paint16.recording());
  assert.deepEqual([...script.matchAll(/^(undo|redo)$/gm)].map((m) => m[1]), ['undo', 'undo', 'redo', 'redo', 'undo']);
  const native = replayNatively(script);
  assert.equal(native.status, 0, native.stderr);
  assert.equal(firstDifference(await shownScreen(page), native.screen.rgb), null);
  // The undo took something away: the screen is not the one with every shape.
  const all = replayNatively(script.replace(/^(undo|redo)\n/gm, ''));
  assert.notEqual(firstDifference(await shownScreen(page), all.screen.rgb), null);
  await context.close();
});

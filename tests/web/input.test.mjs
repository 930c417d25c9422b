// Real browser input gives what the native program gives for the same input:
// a line drag, a text line, a fill and a Save, on the page scaled up, so the
// pointer is mapped back to screen pixels on the way.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import {
  firstDifference, Input, openPaint16, pageFiles, replayNatively, serverAndBrowser, shownScreen,
} from './support.mjs';

const web = serverAndBrowser();

// Screen places of the palettes and the menu.
const tool = { line: [55, 55], rectangle: [25, 115], fill: [55, 115], text: [25, 205] };
const colour = { red: [247, 420], blue: [157, 420], yellow: [157, 450] };
const menu = { save: [220, 30] };

test('a drag, a text line, a fill and a Save match the native replay of the same input', async () => {
  const context = await web.browser.newContext({ viewport: { width: 1400, height: 1100 } });
  const page = await openPaint16(context, web.server.url);
  assert.equal(await page.evaluate(() => window.paint16.scale), 2);
  const input = new Input(page);

  await input.click(...colour.red);
  await input.click(...tool.line);
  await input.drag([[120, 60], [300, 200], [450, 330], [520, 350]]);
  await input.click(...colour.blue);
  await input.click(...tool.rectangle);
  await input.drag([[150, 250], [260, 300], [330, 380]]);
  await input.click(...colour.yellow);
  await input.click(...tool.fill);
  await input.click(200, 330);
  await input.click(...tool.text);
  await input.click(140, 90);
  await input.type('Hello, web!');
  await input.keys(['Enter'], [13]);
  await input.click(...menu.save);

  if (process.env.PAINT16_DEBUG) console.log(input.text());
  const native = replayNatively(input.text());
  assert.equal(native.status, 0, native.stderr);
  assert.equal(firstDifference(await shownScreen(page), native.screen.rgb), null, input.text());
  const files = await pageFiles(page);
  assert.ok(files.NONAME, 'the page saved NONAME');
  assert.deepEqual(Object.keys(files).sort(), Object.keys(native.files).sort());
  for (const name of Object.keys(native.files)) assert.ok(files[name].equals(native.files[name]), name);
  await context.close();
});

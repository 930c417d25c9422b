// Pictures saved in the page stay in the browser's storage: through a
// reload, and through closing the browser a moment after a Save.
import assert from 'node:assert/strict';
import { rmSync } from 'node:fs';
import { test } from 'node:test';
import {
  Input, launchWithProfile, openPaint16, serverAndBrowser, settled, shownScreen, temporaryDirectory,
} from './support.mjs';

const web = serverAndBrowser();

// The canvas interior of an RGB screen, where a loaded picture goes.
function interior(rgb) {
  const rows = [];
  for (let y = 41; y <= 399; ++y) rows.push(rgb.subarray((y * 640 + 71) * 3, (y * 640 + 620) * 3));
  return Buffer.concat(rows);
}

async function drawSomething(input) {
  await input.click(217, 420);  // colour 7
  await input.click(25, 115);
  await input.drag([[120, 60], [400, 300]]);
  await input.click(127, 450);  // colour 15 ... 14
  await input.click(55, 115);
  await input.click(200, 200);
}

// Save As forgets the name, so the Save after it asks for one.
async function saveAs(input, name) {
  await input.click(290, 30);
  await input.click(220, 30);
  await input.type(name);
  await input.keys(['Enter'], [13]);
}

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

// Pictures in and out of the page: a picture file uploaded and downloaded
// byte for byte, a PNG imported as --import does it, and the picture and
// the screen exported as PNG with the pixels the program has.
import assert from 'node:assert/strict';
import { readFileSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, test } from 'node:test';
import { PNG } from 'pngjs';
import {
  directoryFiles, firstDifference, Input, openPaint16, readRgb, replayNatively, runNatively, serverAndBrowser, settled,
  shownScreen, temporaryDirectory,
} from './support.mjs';

let page;
const directories = [];
// A directory for the native program's files, removed at the end.
function directory() {
  const dir = temporaryDirectory();
  directories.push(dir);
  return dir;
}
serverAndBrowser(async ({ browser, server }) => {
  const context = await browser.newContext({ viewport: { width: 900, height: 620 }, acceptDownloads: true });
  page = await openPaint16(context, server.url);
});
after(() => {
  for (const dir of directories) rmSync(dir, { recursive: true, force: true });
});

// A picture the native program saves: light green (two bytes a pixel in
// the file) around a red rectangle, so the file is longer than its pixels.
function nativePicture() {
  const script = ['mouse 277 450 1', 'mouse 277 450 0', 'mouse 55 115 1', 'mouse 55 115 0', 'mouse 300 200 1',
    'mouse 300 200 0', 'mouse 247 420 1', 'mouse 247 420 0', 'mouse 25 115 1', 'mouse 25 115 0',
    'mouse 150 100 1', 'mouse 350 300 1', 'mouse 350 300 0', 'mouse 220 30 1', 'mouse 220 30 0'].join('\n');
  const run = replayNatively(script + '\n');
  assert.equal(run.status, 0, run.stderr);
  assert.ok(run.files.NONAME.length > 197091);
  return run.files.NONAME;
}

async function setName(name) {
  await page.fill('#name', name);
}

async function download(click) {
  const [file] = await Promise.all([page.waitForEvent('download'), click()]);
  return readFileSync(await file.path());
}

test('a picture file uploaded, loaded and downloaded again is the same, byte for byte', async () => {
  const bytes = nativePicture();
  await setName('GREEN');
  await page.setInputFiles('#upload', { name: 'green.pic', mimeType: 'application/octet-stream', buffer: bytes });
  await page.waitForSelector('#files a[data-picture="GREEN"]');
  const back = await download(() => page.click('#files a[data-picture="GREEN"]'));
  assert.ok(back.equals(bytes));

  // The program loads it as the native one loads the same file.
  await page.focus('#screen');
  const input = new Input(page);
  await input.click(160, 30);
  await input.type('GREEN');
  await input.keys(['Enter'], [13]);
  const native = replayNatively(input.text(), { GREEN: bytes });
  assert.equal(firstDifference(await shownScreen(page), native.screen.rgb), null);
});

test('an imported PNG becomes the picture --import makes of it', async () => {
  // Colours off the palette, so the nearest one decides each pixel.
  const png = new PNG({ width: 549, height: 359 });
  for (let i = 0; i < png.data.length; i += 4) {
    const p = i / 4;
    png.data[i] = (p * 7) % 256;
    png.data[i + 1] = (p * 13) % 251;
    png.data[i + 2] = Math.floor(p / 549) % 256;
    png.data[i + 3] = 255;
  }
  const bytes = PNG.sync.write(png);
  const dir = directory();
  writeFileSync(join(dir, 'in.png'), bytes);
  const run = runNatively(['--import', 'in.png', 'IMPORT'], dir);
  assert.equal(run.status, 0, run.stderr);
  const expected = directoryFiles(dir).IMPORT;

  await setName('IMPORT');
  await page.setInputFiles('#import', { name: 'in.png', mimeType: 'image/png', buffer: bytes });
  await page.waitForSelector('#files a[data-picture="IMPORT"]');
  const imported = Buffer.from(await page.evaluate(() => Array.from(window.paint16.readPicture('IMPORT'))));
  assert.ok(imported.equals(expected));

});

test('the picture and the screen export as PNG files with the program\'s pixels', async () => {
  const bytes = nativePicture();
  await setName('PIC');
  await page.setInputFiles('#upload', { name: 'PIC', mimeType: 'application/octet-stream', buffer: bytes });
  await page.waitForSelector('#files a[data-picture="PIC"]');
  const exported = readRgb(await download(() => page.click('#picture-png')));
  const dir = directory();
  writeFileSync(join(dir, 'PIC'), bytes);
  const run = runNatively(['--export', 'PIC', 'out.png'], dir);
  assert.equal(run.status, 0, run.stderr);
  const native = readRgb(readFileSync(join(dir, 'out.png')));
  assert.deepEqual([exported.width, exported.height], [549, 359]);
  assert.equal(firstDifference(exported.rgb, native.rgb, 549), null);

  await settled(page);
  const screen = readRgb(await download(() => page.click('#screen-png')));
  assert.deepEqual([screen.width, screen.height], [640, 480]);
  assert.equal(firstDifference(screen.rgb, await shownScreen(page)), null);
});

test('after Exit the page says so and still lists and hands out the pictures', async () => {
  const input = new Input(page);
  await input.click(585, 30);
  await page.waitForFunction(() => window.paint16.sessionStatus === 1);
  assert.match(await page.textContent('#ended'), /ended/);
  assert.deepEqual(await page.evaluate(() => window.paint16.files()), ['GREEN', 'IMPORT', 'PIC']);
  const back = await download(() => page.click('#files a[data-picture="GREEN"]'));
  assert.ok(back.equals(nativePicture()));
});

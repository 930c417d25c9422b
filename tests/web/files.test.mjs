// Pictures in and out of the page: a picture file uploaded and downloaded
// byte for byte, a PNG imported as --import does it, and the picture and
// the screen exported as PNG with the pixels the program has. Names beyond
// ASCII as typed; uploads Load could never open refused, before they are
// read; the warning before a changed picture is left; a page not served.
import assert from 'node:assert/strict';
import { readFileSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, test } from 'node:test';
import { PNG } from 'pngjs';
import {
  directoryFiles, firstDifference, Input, openPaint16, readRgb, replayNatively, runNatively, serverAndBrowser, settled,
  shownScreen, temporaryDirectory, webDir,
} from './support.mjs';

let page;
const directories = [];
// A directory for the native program's files, removed at the end.
function directory() {
  const dir = temporaryDirectory();
  directories.push(dir);
  return dir;
}
const web = serverAndBrowser(async ({ browser, server }) => {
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

  // The messages name the user's file, not the page's scratch copy of it.
  await setName('BROKEN');
  await page.setInputFiles('#import', { name: 'broken.png', mimeType: 'image/png', buffer: bytes.subarray(0, 100) });
  await page.waitForFunction(() => /broken/.test(document.getElementById('status').textContent));
  assert.match(await page.textContent('#status'), /^broken\.png: /);
});

// A 24-bit BMP, stored bottom up, of colour(x, y) as [r, g, b].
function bmpOf(width, height, colour) {
  const stride = Math.ceil((width * 3) / 4) * 4;
  const bytes = Buffer.alloc(54 + stride * height);
  bytes.write('BM', 0, 'latin1');
  bytes.writeUInt32LE(bytes.length, 2);
  bytes.writeUInt32LE(54, 10);
  bytes.writeUInt32LE(40, 14);
  bytes.writeInt32LE(width, 18);
  bytes.writeInt32LE(height, 22);
  bytes.writeUInt16LE(1, 26);
  bytes.writeUInt16LE(24, 28);
  for (let y = 0; y < height; ++y)
    for (let x = 0; x < width; ++x) {
      const [r, g, b] = colour(x, y);
      bytes.set([b, g, r], 54 + (height - 1 - y) * stride + 3 * x);
    }
  return bytes;
}

test('images with transparency, and of other kinds, import as --import makes them', async () => {
  // Transparent and half-covering pixels go onto white; a BMP comes in
  // through the browser's decoder. Dithered, as the page's box says.
  const png = new PNG({ width: 300, height: 200 });
  for (let i = 0; i < png.data.length; i += 4) {
    const p = i / 4;
    png.data.set([(p * 7) % 256, (p * 13) % 251, Math.floor(p / 300) % 256, [0, 255, 128, 64][p % 4]], i);
  }
  const cases = [
    { name: 'alpha.png', type: 'image/png', bytes: PNG.sync.write(png) },
    { name: 'stripes.bmp', type: 'image/bmp', bytes: bmpOf(120, 80, (x, y) => [x * 2, y * 3, (x + y) % 256]) },
  ];
  // Each replaces the picture IMPORT, as the page keeps every picture it stores.
  for (const c of cases) {
    const dir = directory();
    writeFileSync(join(dir, c.name), c.bytes);
    const run = runNatively(['--import', c.name, 'IMPORT', '--dither'], dir);
    assert.equal(run.status, 0, run.stderr);
    const expected = Array.from(directoryFiles(dir).IMPORT);
    await setName('IMPORT');
    await page.check('#dither');
    await page.setInputFiles('#import', { name: c.name, mimeType: c.type, buffer: c.bytes });
    const same = (want) => {
      const got = window.paint16.readPicture('IMPORT');
      return got && got.length === want.length && got.every((v, i) => v === want[i]);
    };
    await page.waitForFunction(same, expected, { timeout: 10000 }).catch(() => {});
    await page.uncheck('#dither');
    assert.ok(await page.evaluate(same, expected), c.name);
  }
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

// A page of its own, in a context of its own: the tests above share theirs.
async function freshPage() {
  const context = await web.browser.newContext({ viewport: { width: 900, height: 620 } });
  return openPaint16(context, web.server.url);
}

// Types `text` as a keyboard whose layout has its letters would (Playwright
// knows keys of the US layout only); the codes are its Latin-1 ones.
async function typeLatin1(page, input, text) {
  const cdp = await page.context().newCDPSession(page);
  for (const c of text) {
    await cdp.send('Input.dispatchKeyEvent', { type: 'keyDown', key: c, text: c, unmodifiedText: c });
    await cdp.send('Input.dispatchKeyEvent', { type: 'keyUp', key: c });
  }
  input.script.push(`key ${[...text].map((c) => c.charCodeAt(0)).join(' ')}`);
  await settled(page);
}

// The canvas interior of an RGB screen, where a loaded picture goes.
function interior(rgb) {
  const rows = [];
  for (let y = 41; y <= 399; ++y) rows.push(rgb.subarray((y * 640 + 71) * 3, (y * 640 + 620) * 3));
  return Buffer.concat(rows);
}

async function fill(input, swatchX, x, y) {
  await input.click(swatchX, 420);
  await input.click(55, 115);  // flood fill
  await input.click(x, y);
}

async function saveAs(page, input, name) {
  await input.click(290, 30);
  await input.click(220, 30);
  await typeLatin1(page, input, name);
  await input.keys(['Enter'], [13]);
}

async function load(page, input, name) {
  await input.click(160, 30);
  await typeLatin1(page, input, name);
  await input.keys(['Enter'], [13]);
}

test('names beyond ASCII are the names typed: each its own picture, listed, titled and loaded as typed', async () => {
  const page = await freshPage();
  const input = new Input(page);
  const drawn = {};
  for (const [name, swatchX] of [['xÁb', 157], ['xb', 187], ['abÀ', 217], ['café', 247]]) {
    await fill(input, swatchX, 300, 200);
    await saveAs(page, input, name);
    drawn[name] = interior(await shownScreen(page));
  }
  assert.equal(await page.title(), 'café - paint16');
  assert.deepEqual(await page.evaluate(() => window.paint16.files()), ['abÀ', 'café', 'xb', 'xÁb']);
  await page.waitForSelector('#files a[data-picture="abÀ"]');
  for (const name of ['xÁb', 'xb', 'abÀ']) {
    await load(page, input, name);
    assert.ok(interior(await shownScreen(page)).equals(drawn[name]), name);
  }
  // The name field and the title show what Load of the same name shows natively.
  const native = replayNatively(input.text());
  assert.equal(native.status, 0, native.stderr);
  assert.equal(firstDifference(await shownScreen(page), native.screen.rgb), null);
  assert.deepEqual(Object.keys(native.files).sort(), ['abÀ', 'café', 'xb', 'xÁb']);

  // An upload named noël is the picture Load of noël opens.
  const bytes = nativePicture();
  await page.fill('#name', 'noël');
  await page.setInputFiles('#upload', { name: 'noel.pic', mimeType: 'application/octet-stream', buffer: bytes });
  await page.waitForSelector('#files a[data-picture="noël"]');
  await load(page, input, 'noël');
  const loaded = replayNatively(input.text(), { 'noël': bytes });
  assert.equal(firstDifference(await shownScreen(page), loaded.screen.rgb), null);
  await page.context().close();
});

test('uploads Load could never open are refused in the page with a message, and nothing is stored', async () => {
  const page = await freshPage();
  const bytes = nativePicture();
  const long = 'p'.repeat(300);
  for (const [fileName, expected] of [
    ['holiday1', /^"holiday1" is too long for a picture name \(at most 7 characters\)/],
    [long, /^"p{20}…" is too long/],
    ['日本', /^"日本" cannot be a picture name/],
  ]) {
    await page.evaluate(() => (document.getElementById('status').textContent = ''));
    await page.setInputFiles('#upload', { name: fileName, mimeType: 'application/octet-stream', buffer: bytes });
    await page.waitForFunction(() => document.getElementById('status').textContent !== '');
    assert.match(await page.textContent('#status'), expected, fileName);
  }
  // Names no file chooser gives, through the page's own call.
  for (const [name, expected] of [['', /needs a name/], ['a\0b', /cannot be a picture name/], ['..', /cannot be/]]) {
    const r = await page.evaluate(([n, b]) => window.paint16.uploadPicture(n, new Uint8Array(b)), [name, [...bytes]]);
    assert.equal(r.ok, false, JSON.stringify(name));
    assert.match(r.text, expected, JSON.stringify(name));
  }
  // And the program refuses them too, when asked without the page's check.
  for (const name of ['', 'holiday1', 'a/b']) {
    const r = await page.evaluate((n) => window.paint16.request('upload', '/nowhere', n), name);
    assert.equal(r.ok, false);
    assert.match(r.text, /cannot be a picture name/, JSON.stringify(name));
  }

  // Files larger than any picture file or PNG of a picture, refused from their size, unread.
  await page.evaluate(() => {
    Blob.prototype.arrayBuffer = () => Promise.reject(new Error('read'));
  });
  await page.fill('#name', 'BIG');
  for (const [input, size, expected] of [
    ['#upload', 549 * 359 * 2 + 1, /^big\.pic is larger than any picture file \(at most 394,182 bytes\)$/],
    ['#import', 16 * 1024 * 1024 + 1, /^big\.pic is larger than any PNG of a picture/],
  ]) {
    await page.evaluate(() => (document.getElementById('status').textContent = ''));
    const file = { name: 'big.pic', mimeType: 'application/octet-stream', buffer: Buffer.alloc(size, 1) };
    await page.setInputFiles(input, file);
    await page.waitForFunction(() => document.getElementById('status').textContent !== '');
    assert.match(await page.textContent('#status'), expected);
  }
  assert.deepEqual(await page.evaluate(() => window.paint16.files()), []);
  await page.context().close();
});

test('the page warns before it closes on a picture changed since it was saved or loaded', async () => {
  const page = await freshPage();
  const input = new Input(page);
  const warns = () =>
    page.evaluate(() => {
      const e = new Event('beforeunload', { cancelable: true });
      window.dispatchEvent(e);
      return e.defaultPrevented;
    });
  assert.equal(await warns(), false, 'a blank canvas');
  await fill(input, 157, 300, 200);
  assert.equal(await warns(), true, 'drawn on');
  await saveAs(page, input, 'WARN');
  assert.equal(await warns(), false, 'saved');
  await fill(input, 187, 300, 200);
  assert.equal(await warns(), true, 'drawn on after the Save');
  await load(page, input, 'WARN');
  assert.equal(await warns(), false, 'loaded');
  await page.context().close();

  // Before the program has drawn its canvas there is nothing to lose.
  const context = await web.browser.newContext();
  const early = await context.newPage();
  let release;
  const held = new Promise((r) => (release = r));
  await early.route('**/index.wasm', async (route) => {
    await held;
    await route.continue();
  });
  await early.goto(web.server.url, { waitUntil: 'domcontentloaded' });
  await early.waitForFunction(() => typeof PictureStore !== 'undefined');
  assert.equal(
    await early.evaluate(() => {
      const e = new Event('beforeunload', { cancelable: true });
      window.dispatchEvent(e);
      return e.defaultPrevented;
    }),
    false,
    'before the program started',
  );
  release();
  await context.close();
});

test('a page opened as a file says it must be served, and how', async () => {
  const context = await web.browser.newContext();
  const page = await context.newPage();
  await page.goto('file://' + join(webDir, 'index.html'));
  await page.waitForFunction(() => document.getElementById('ended').textContent !== '');
  assert.match(await page.textContent('#ended'), /must be served.*make run-web/);
  await context.close();
});

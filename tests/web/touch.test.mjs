// The page on a phone, by touch: at 390x844 with a pixel ratio of 3 the
// screen fills the width; one finger is the left button, a second finger
// while it is down draws nothing, a two-finger tap is the right button; the
// undo and redo buttons and the keyboard field give what the keys give.
// Every session replays natively to the same screen.
import assert from 'node:assert/strict';
import { beforeEach, test } from 'node:test';
import { PNG } from 'pngjs';
import {
  firstDifference, kPalette, openPaint16, replayNatively, serverAndBrowser, settled, shownScreen,
} from './support.mjs';

const web = serverAndBrowser();
const kPhone = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, hasTouch: true, isMobile: true };

let page;
let cdp;
beforeEach(async () => {
  const context = await web.browser.newContext(kPhone);
  page = await openPaint16(context, web.server.url);
  cdp = await context.newCDPSession(page);
});

// Fingers on the screen, by screen pixel: each step lists the fingers that
// touch it then, as [id, x, y].
async function touches(steps, pauseMs = 20) {
  const box = await page.locator('#screen').boundingBox();
  const at = ([id, x, y]) => ({ id, x: box.x + ((x + 0.5) * box.width) / 640, y: box.y + ((y + 0.5) * box.height) / 480 });
  let before = [];
  for (const fingers of [...steps, []]) {
    const points = fingers.map(at);
    const type = points.length === 0 ? 'touchEnd' : points.length > before.length ? 'touchStart' : points.length < before.length ? 'touchEnd' : 'touchMove';
    await cdp.send('Input.dispatchTouchEvent', { type, touchPoints: points });
    before = points;
    await new Promise((r) => setTimeout(r, pauseMs));
  }
  await settled(page);
}

// A one-finger tap at screen pixel (x, y).
const tap = (x, y) => touches([[[1, x, y]]]);

const recording = () => page.evaluate(() => window.paint16.recording());
const mouseLines = (script) => [...script.matchAll(/^mouse (\d+) (\d+) (\d+)/gm)].map((m) => m.slice(1).map(Number));

async function expectNativeScreen(script) {
  const native = replayNatively(script);
  assert.equal(native.status, 0, native.stderr);
  assert.equal(firstDifference(await shownScreen(page), native.screen.rgb), null, script);
  return native;
}

test('on a phone the screen fills the width, scaled by nearest neighbour, with no advice to turn the phone', async () => {
  const box = await page.locator('#screen').boundingBox();
  assert.ok(box.x >= 0 && box.x + box.width <= 390, `screen from ${box.x} to ${box.x + box.width}`);
  assert.ok(box.width >= 370, `screen ${box.width} wide`);
  assert.ok(Math.abs(box.height - (box.width * 3) / 4) < 0.5);
  // Nearest neighbour: every device pixel has one of the 16 colours, none a blend.
  const shot = PNG.sync.read(await page.screenshot({ clip: box, scale: 'device' }));
  const palette = new Set(kPalette.map(([r, g, b]) => (r << 16) | (g << 8) | b));
  for (let i = 0; i < shot.data.length; i += 4) {
    const colour = (shot.data[i] << 16) | (shot.data[i + 1] << 8) | shot.data[i + 2];
    if (!palette.has(colour)) assert.fail(`device pixel ${i / 4} is ${colour.toString(16)}, a blend`);
  }
  // Turned sideways, a phone's browser leaves less height than the width it
  // had upright, so the page no longer says that turning gives a larger screen.
  assert.equal(await page.$('#turn'), null);
  // Every control of the page can be reached and is large enough for a finger.
  for (const control of await page.locator('#controls button, #controls input[type=text], #help-link').all()) {
    await control.scrollIntoViewIfNeeded();
    const b = await control.boundingBox();
    const what = await control.evaluate((e) => e.id || e.textContent);
    assert.ok(b.x >= 0 && b.x + b.width <= 390, `${what} within the width`);
    assert.ok(b.width >= 24 && b.height >= 24, `${what} is ${b.width}x${b.height}`);
  }
});

test('one finger draws; a second finger while it is down draws nothing', async () => {
  await tap(25, 55);  // pencil
  const first = [[1, 150, 100], [1, 200, 130], [1, 250, 160], [1, 300, 190]];
  const second = [[2, 450, 300], [2, 500, 330], [2, 550, 360]];
  await touches([
    [first[0]], [first[1]], [first[1], second[0]], [first[2], second[1]], [first[3], second[2]], [first[3]],
  ]);
  const script = await recording();
  const lines = mouseLines(script);
  assert.ok(lines.some(([x, y, b]) => x === 300 && y === 190 && b === 1), script);
  for (const [x, y, b] of lines) {
    assert.ok(b === 0 || b === 1, `buttons ${b}`);
    assert.ok(!(x >= 400 && y >= 280), `the second finger reached (${x}, ${y})`);
  }
  await expectNativeScreen(script);
});

test('a two-finger tap is the right button and ends Clip; a pinch is no tap', async () => {
  await tap(40, 385);  // Clip
  await touches([[[1, 200, 100]], [[1, 200, 100]], [[1, 300, 200]], [[1, 400, 300]], [[1, 400, 300]]]);
  // A pinch: the fingers move apart.
  await touches([[[1, 300, 250]], [[1, 300, 250], [2, 320, 260]], [[1, 250, 220], [2, 380, 300]]]);
  assert.ok(!mouseLines(await recording()).some(([, , b]) => b === 2), 'the pinch gave the right button');
  await touches([[[1, 300, 250]], [[1, 300, 250], [2, 330, 260]], [[1, 300, 250], [2, 330, 260]]]);
  const script = await recording();
  const lines = mouseLines(script);
  const right = lines.findIndex(([, , b]) => b === 2);
  assert.ok(right > 0, script);
  assert.deepEqual(lines[right], [300, 250, 2]);
  assert.deepEqual(lines[right + 1], [300, 250, 0]);
  const native = await expectNativeScreen(script);
  // Ended: the window's outline is gone, and a tap on the canvas draws no line.
  const withoutTap = replayNatively(script.slice(0, script.indexOf('mouse 300 250 2')));
  assert.notEqual(firstDifference(native.screen.rgb, withoutTap.screen.rgb), null);
});

test('a pinch draws nothing, however late the second finger comes', async () => {
  await tap(25, 55);  // pencil
  const before = await recording();
  // The first finger rests 400 ms before the second lands; then they move apart.
  await touches([[[1, 300, 250]], [[1, 300, 250], [2, 320, 260]], [[1, 250, 220], [2, 380, 300]], [[1, 200, 190], [2, 440, 340]]], 400);
  const script = await recording();
  assert.ok(!mouseLines(script.slice(before.length)).some(([, , b]) => b !== 0), script.slice(before.length));
  await expectNativeScreen(script);
  assert.equal(firstDifference(await shownScreen(page), replayNatively(before).screen.rgb), null, 'something was drawn');
});

test('a finger on the screen shows a loupe above it, enlarged from the screen, which the program never sees', async () => {
  const box = await page.locator('#screen').boundingBox();
  const [x, y] = [120, 421];  // the colour swatches, of many colours
  const finger = { id: 1, x: box.x + ((x + 0.5) * box.width) / 640, y: box.y + ((y + 0.5) * box.height) / 480 };
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [finger] });
  await page.waitForFunction(() => !document.getElementById('loupe').hidden);
  const loupe = await page.locator('#loupe').boundingBox();
  assert.ok(loupe.y + loupe.height <= finger.y, 'the loupe is above the finger');
  const shown = await shownScreen(page);
  const cells = await page.evaluate(() => {
    const c = document.getElementById('loupe');
    return Array.from(c.getContext('2d').getImageData(0, 0, c.width, c.height).data);
  });
  for (let j = 0; j < 15; ++j) {
    for (let i = 0; i < 15; ++i) {
      const at = ((j * 8 + 4) * 120 + i * 8 + 4) * 4;
      const s = ((y - 7 + j) * 640 + x - 7 + i) * 3;
      assert.deepEqual(cells.slice(at, at + 3), [...shown.subarray(s, s + 3)], `cell (${i}, ${j})`);
    }
  }
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  await page.waitForFunction(() => document.getElementById('loupe').hidden);
  await settled(page);
  await expectNativeScreen(await recording());
});

test('the undo and redo buttons give what Ctrl+Z and Ctrl+Y give', async () => {
  await tap(55, 55);  // line
  await touches([[[1, 150, 100]], [[1, 300, 200]], [[1, 450, 300]]]);
  await page.tap('#undo');
  await settled(page);
  await page.tap('#undo');
  await page.tap('#redo');
  await settled(page);
  const script = await recording();
  assert.deepEqual([...script.matchAll(/^(undo|redo)$/gm)].map((m) => m[1]), ['undo', 'undo', 'redo']);
  await expectNativeScreen(script);
  const all = replayNatively(script.replace(/^(undo|redo)\n/gm, ''));
  assert.equal(firstDifference(await shownScreen(page), all.screen.rgb), null, 'the redo gave the line back');
});

test('the keyboard field and its keys type into the program, Enter, Space and Tab too', async () => {
  await tap(25, 205);  // text
  await tap(140, 90);
  await page.tap('#keyboard');
  await page.fill('#keyboard', 'Hi');
  assert.equal(await page.inputValue('#keyboard'), '');
  for (const key of ['Space', 'Tab', 'Backspace']) await page.tap(`button.key[data-code=${key}]`);
  await page.fill('#keyboard', '!');
  await page.tap('button.key[data-code=Enter]');
  await settled(page);
  const script = await recording();
  const keys = [...script.matchAll(/^key (\d+)$/gm)].map((m) => Number(m[1]));
  assert.deepEqual(keys, [72, 105, 32, 9, 8, 33, 13]);
  await expectNativeScreen(script);
});

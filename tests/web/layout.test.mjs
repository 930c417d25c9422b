// The page at every size: a narrow window scales the screen down, zooming in
// enlarges it, the page's controls stay reachable, the picture list scrolls;
// and what a first visitor gets: a help naming every tool and the name of
// what lies under the pointer.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { Input, openPaint16, serverAndBrowser, settled } from './support.mjs';

const web = serverAndBrowser();

async function open(options) {
  const context = await web.browser.newContext(options);
  return { context, page: await openPaint16(context, web.server.url) };
}

test('in a narrow window the whole screen is shown scaled down, and Exit can be pressed', async () => {
  const { context, page } = await open({ viewport: { width: 600, height: 700 } });
  const box = await page.locator('#screen').boundingBox();
  assert.ok(box.x >= 0 && box.x + box.width <= 600, `screen from ${box.x} to ${box.x + box.width}`);
  assert.ok(box.width > 560, `screen ${box.width} wide`);
  for (const id of ['picture-png', 'screen-png', 'recording', 'undo', 'redo', 'upload-button', 'import-button']) {
    await page.locator('#' + id).scrollIntoViewIfNeeded();
    const b = await page.locator('#' + id).boundingBox();
    assert.ok(b.x >= 0 && b.x + b.width <= 600, `${id} within the width`);
  }
  await page.locator('#screen').scrollIntoViewIfNeeded();
  const input = new Input(page);
  await input.click(585, 30);
  await page.waitForFunction(() => window.paint16.sessionStatus === 1);
  await context.close();
});

// One window of 1300x1000 device pixels at three zoom levels: the browser
// then has fewer CSS pixels at a higher ratio.
test('zooming the page in gives a larger screen', async () => {
  const widths = [];
  for (const zoom of [1, 1.5, 2]) {
    const { context, page } = await open({
      viewport: { width: Math.round(1300 / zoom), height: Math.round(1000 / zoom) },
      deviceScaleFactor: zoom,
    });
    const box = await page.locator('#screen').boundingBox();
    widths.push(Math.round(box.width * zoom));
    await context.close();
  }
  assert.ok(widths[0] < widths[1] && widths[1] < widths[2], `device pixels wide: ${widths}`);
  assert.deepEqual(widths.slice(0, 2), [640, 960]);
});

// Device pixels per screen pixel at each zoom of one window: never fewer
// than at 100 %, as a whole number of device pixels is taken where a whole
// number of CSS pixels would give fewer.
test('zooming in never makes the screen smaller than at 100 %', async () => {
  const cases = [
    { window: [1920, 1080], zooms: [1, 1.1, 1.25, 1.5, 1.75], least: 2 },
    { window: [1280, 800], zooms: [1, 1.25, 1.5, 2, 3], least: 1 },
  ];
  for (const c of cases) {
    const scales = [];
    for (const zoom of c.zooms) {
      const { context, page } = await open({
        viewport: { width: Math.round(c.window[0] / zoom), height: Math.round(c.window[1] / zoom) },
        deviceScaleFactor: zoom,
      });
      scales.push(await page.evaluate(() => window.paint16.scale));
      const box = await page.locator('#screen').boundingBox();
      assert.ok(Math.abs(box.width * zoom - scales.at(-1) * 640) < 0.5, 'the screen is as wide as its scale');
      await context.close();
    }
    assert.equal(scales[0], c.least, `${c.window} at 100 %`);
    assert.ok(scales.every((s) => s >= c.least - 1e-9), `${c.window}: ${scales.map((s) => s.toFixed(2))}`);
  }
});

// What moves while the page loads, as Chromium counts layout shifts for
// Lighthouse: nothing the user already sees.
test('nothing jumps while the page loads, on a desktop or a phone', async () => {
  const setups = [
    { viewport: { width: 1350, height: 940 } },
    { viewport: { width: 412, height: 823 }, deviceScaleFactor: 2.6, isMobile: true, hasTouch: true },
  ];
  for (const options of setups) {
    const context = await web.browser.newContext(options);
    const page = await context.newPage();
    await page.addInitScript(() => {
      window.shifts = [];
      new PerformanceObserver((list) => {
        for (const e of list.getEntries()) window.shifts.push(`${e.value.toFixed(3)} ${e.sources.map((s) => s.node?.id)}`);
      }).observe({ type: 'layout-shift', buffered: true });
    });
    await page.goto(web.server.url);
    await page.waitForFunction(() => window.paint16 && window.paint16.frames >= 1);
    await settled(page);
    assert.deepEqual(await page.evaluate(() => window.shifts), [], JSON.stringify(options.viewport));
    await context.close();
  }
});

test('with 40 pictures the list scrolls and every one can be reached', async () => {
  const { context, page } = await open({ viewport: { width: 1366, height: 768 } });
  const picture = new Uint8Array(549 * 359);
  for (let i = 0; i < 40; ++i) {
    const r = await page.evaluate(([name, bytes]) => window.paint16.uploadPicture(name, new Uint8Array(bytes)), [
      'P' + String(i).padStart(2, '0'), Array.from(picture),
    ]);
    assert.ok(r.ok, r.text);
  }
  await page.waitForFunction(() => document.querySelectorAll('#files a').length === 40);
  // Wide, the names take two lines; on a phone the list scrolls within a few.
  for (const viewport of [{ width: 1366, height: 768 }, { width: 390, height: 844 }]) {
    await page.setViewportSize(viewport);
    const list = await page.evaluate(() => {
      const files = document.getElementById('files');
      return { scroll: files.scrollHeight, shown: files.clientHeight };
    });
    assert.ok(list.shown <= 130, `the list is ${list.shown} pixels high`);
    if (viewport.width < 400) assert.ok(list.scroll > list.shown, 'the list scrolls');
    for (const link of await page.locator('#files a').all()) {
      await link.scrollIntoViewIfNeeded();
      const b = await link.boundingBox();
      const hit = await page.evaluate(([x, y]) => document.elementFromPoint(x, y)?.dataset.picture, [
        b.x + b.width / 2, b.y + b.height / 2,
      ]);
      assert.equal(hit, await link.getAttribute('data-picture'), JSON.stringify(viewport));
    }
  }
  await context.close();
});

test('the line beside the screen names the tool, colour, pattern or menu entry under the pointer', async () => {
  const { context, page } = await open({ viewport: { width: 900, height: 620 } });
  const input = new Input(page);
  const cases = [
    [[25, 55], 'Pencil tool'], [[55, 115], 'Fill tool'], [[25, 175], 'Clip inside tool'], [[55, 205], 'Eraser tool'],
    [[40, 310], 'Rot'], [[40, 385], 'Clip'], [[247, 420], 'colour red'], [[157, 450], 'colour yellow'],
    [[500, 420], 'fill pattern slashes'], [[390, 450], 'fill pattern light backslashes'], [[220, 30], 'menu Save'],
    [[585, 30], 'menu Exit'], [[300, 200], 'canvas'], [[5, 470], '—'],
  ];
  for (const [[x, y], name] of cases) {
    await input.move(x, y);
    assert.match(await page.textContent('#under-name'), new RegExp('^' + name), `(${x}, ${y})`);
  }
  // The line lies beside the screen, not on it.
  const screen = await page.locator('#screen').boundingBox();
  const line = await page.locator('#under').boundingBox();
  assert.ok(line.y >= screen.y + screen.height, 'the line is below the screen');
  assert.ok(line.y + line.height <= 620, 'and within the window');
  await context.close();
});

test('a first visitor reads what the page is, and a help that names every tool and how to end Clip and a prompt', async () => {
  const { context, page } = await open({ viewport: { width: 900, height: 620 } });
  assert.equal(await page.textContent('h1'), 'paint16');
  assert.match(await page.textContent('#about'), /paint program/);
  assert.equal(await page.isVisible('#help'), false);
  await page.click('#help-link');
  assert.equal(await page.isVisible('#help'), true);
  const help = await page.textContent('#help');
  const tools = ['Pencil', 'Line', 'Circle', 'Ellipse', 'Rectangle', 'Fill', 'Cardioid', 'Spiral', 'Clip inside',
    'Clip outside', 'Text', 'Eraser', 'Tran', 'Rot', 'Scal', 'Clip'];
  for (const name of [...tools, 'New', 'Load', 'Save', 'Save As', 'Clear', 'Exit']) assert.ok(help.includes(name), name);
  assert.match(help, /right click ends Clip/);
  assert.match(help, /Prompts[^.]*end with Enter/);
  // Esc closes the help and the keyboard is the screen's again.
  await page.keyboard.press('Escape');
  assert.equal(await page.isVisible('#help'), false);
  await page.waitForFunction(() => document.activeElement.id === 'screen');
  await settled(page);
  assert.doesNotMatch(await page.evaluate(() => window.paint16.recording()), /^key/m);
  await context.close();
});

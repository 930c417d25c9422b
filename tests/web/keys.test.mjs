// The keyboard and buttons of the page give the program the window's codes:
// read through real key presses and checked in the session's recording.
import assert from 'node:assert/strict';
import { beforeEach, test } from 'node:test';
import {
  firstDifference, Input, openPaint16, pageFiles, replayNatively, serverAndBrowser, settled, shownScreen,
} from './support.mjs';

const web = serverAndBrowser();
let page;
beforeEach(async () => {
  const context = await web.browser.newContext({ viewport: { width: 900, height: 620 } });
  page = await openPaint16(context, web.server.url);
});

// The key codes the program has read so far.
async function keysRead() {
  const script = await page.evaluate(() => window.paint16.recording());
  return [...script.matchAll(/^key (\d+)$/gm)].map((m) => Number(m[1]));
}

// Starts a text line at (140, 90): the program reads every key until Enter.
async function startText(input) {
  await input.click(25, 205);
  await input.click(140, 90);
}

test('letters, Enter, Backspace, Esc, function and cursor keys and Ctrl+letter give the PC codes', async () => {
  const input = new Input(page);
  await startText(input);
  const cases = [
    ['a', [97]], ['Shift+B', [66]], ['Backspace', [8]], ['Tab', [9]], ['Escape', [27]], ['F1', [0, 59]],
    ['F10', [0, 68]], ['Home', [0, 71]], ['ArrowUp', [0, 72]],
    ['PageUp', [0, 73]], ['ArrowLeft', [0, 75]], ['ArrowRight', [0, 77]], ['End', [0, 79]],
    ['ArrowDown', [0, 80]], ['PageDown', [0, 81]], ['Insert', [0, 82]], ['Delete', [0, 83]],
    ['Control+a', [1]], ['Control+Shift+Z', [26]], ['Control+s', [19]], ['Control+o', [15]],
    // A modifier alone gives nothing; Ctrl+M is 13, which ends the line.
    ['Shift', []], ['Control', []], ['Alt', []], ['Control+m', [13]],
  ];
  for (const [key] of cases) await page.keyboard.press(key);
  await settled(page);
  assert.deepEqual(await keysRead(), cases.flatMap(([, codes]) => codes));
});

test('up to 15 keys typed ahead are kept while the program is not reading the keyboard', async () => {
  const input = new Input(page);
  await settled(page);
  const typed = 'abcdefghijklmnopqrst';
  for (const c of typed) await page.keyboard.press(c);
  await settled(page);
  assert.deepEqual(await keysRead(), []);
  await startText(input);
  await page.keyboard.press('Enter');
  await settled(page);
  assert.deepEqual(await keysRead(), [...[...typed.slice(0, 15)].map((c) => c.charCodeAt(0)), 13]);
});

test('a held button is released when the page loses the focus', async () => {
  const input = new Input(page);
  await input.move(300, 300);
  await input.down();
  await page.evaluate(() => window.dispatchEvent(new Event('blur')));
  await settled(page);
  const script = await page.evaluate(() => window.paint16.recording());
  const states = [...script.matchAll(/^mouse (\d+) (\d+) (\d+)/gm)].map((m) => m.slice(1).map(Number));
  assert.deepEqual(states.slice(-2), [[300, 300, 1], [300, 300, 0]]);
});

// Whether the page let the browser have a key: the default action of its
// keydown, the modifiers' aside, was not prevented.
async function passedOn(key) {
  await page.evaluate(() => {
    window.lastKeyPassed = null;
    const modifiers = ['Control', 'Shift', 'Alt'];
    window.addEventListener('keydown', (e) => {
      if (!modifiers.includes(e.key)) window.lastKeyPassed = !e.defaultPrevented;
    });
  });
  await page.keyboard.press(key);
  return page.evaluate(() => window.lastKeyPassed);
}

test("the browser's keys go to the browser, and the program reads none of them", async () => {
  const input = new Input(page);
  await startText(input);
  const browserKeys = [
    'F5', 'Control+r', 'Control+Shift+R', 'Control+l', 'Alt+d', 'F6', 'Alt+ArrowLeft', 'Alt+ArrowRight',
    'Control+f', 'F3', 'Control+g', 'Control+p', 'Control+=', 'Control+Shift+Equal', 'Control+-', 'Control+0',
    'Control+t', 'Control+w', 'Control+n', 'Control+Tab', 'Control+Shift+Tab', 'Control+PageDown',
    'Control+1', 'F11', 'F12', 'Control+Shift+I', 'Control+Shift+J', 'Control+u',
  ];
  for (const key of browserKeys) assert.equal(await passedOn(key), true, key);
  for (const key of ['x', 'Control+s', 'Tab', 'F1', 'Control+h']) assert.equal(await passedOn(key), false, key);
  await page.keyboard.press('Enter');
  await settled(page);
  assert.deepEqual(await keysRead(), [120, 19, 9, 0, 59, 8, 13]);
});

test('Tab stays on the screen, Esc then Tab moves the focus out, and the screen shows when it has the focus', async () => {
  const focused = () => page.evaluate(() => document.activeElement.id);
  assert.equal(await focused(), 'screen');
  const ring = () => page.evaluate(() => getComputedStyle(document.getElementById('screen')).boxShadow);
  assert.notEqual(await ring(), 'none');
  await page.keyboard.press('Tab');
  assert.equal(await focused(), 'screen');
  await page.keyboard.press('Escape');
  await page.keyboard.press('Tab');
  assert.notEqual(await focused(), 'screen');
  assert.equal(await ring(), 'none');
  // A press on the black margin beside the screen gives it the focus back.
  const box = await page.locator('#screen').boundingBox();
  await page.mouse.click(box.x - 2, box.y + 100);
  assert.equal(await focused(), 'screen');
  await settled(page);
  assert.deepEqual(await keysRead(), []);
});

// Esc and Tab leave the screen; a press on the margin brings the keyboard back.
async function leaveAndComeBack() {
  await page.keyboard.press('Escape');
  await page.keyboard.press('Tab');
  assert.notEqual(await page.evaluate(() => document.activeElement.id), 'screen');
  const box = await page.locator('#screen').boundingBox();
  await page.mouse.click(box.x - 2, box.y + 100);
}

test('the Esc that leaves the screen reaches neither a name nor the picture nor the recording', async () => {
  const input = new Input(page);
  // Save As, with the name typed after the user comes back.
  await input.click(290, 30);
  await input.click(220, 30);
  await leaveAndComeBack();
  for (const c of 'AB') await page.keyboard.press(c);
  await page.keyboard.press('Enter');
  await settled(page);
  assert.deepEqual(Object.keys(await pageFiles(page)), ['AB']);
  // A line of text: the Esc draws no glyph.
  await startText(input);
  await leaveAndComeBack();
  await page.keyboard.press('x');
  await page.keyboard.press('Enter');
  await settled(page);
  assert.deepEqual(await keysRead(), [65, 66, 13, 120, 13]);
  const script = await page.evaluate(() => window.paint16.recording());
  assert.equal(firstDifference(await shownScreen(page), replayNatively(script).screen.rgb), null);
  // An Esc that no Tab follows is the program's, after a moment or at the next key.
  await startText(input);
  await page.keyboard.press('Escape');
  await settled(page);
  await page.keyboard.press('Escape');
  await page.keyboard.press('y');
  await page.keyboard.press('Enter');
  await settled(page);
  assert.deepEqual((await keysRead()).slice(5), [27, 27, 121, 13]);
});

test('Ctrl+S saves and Ctrl+O loads as a click on Save and Load, recorded as mouse lines that replay natively', async () => {
  const input = new Input(page);
  await input.click(55, 55);
  await input.drag([[120, 60], [500, 300]]);
  await page.keyboard.press('Control+s');
  await settled(page);
  assert.ok((await pageFiles(page)).NONAME, 'Ctrl+S saved NONAME');
  await input.drag([[120, 300], [500, 80]]);
  await page.keyboard.press('Control+o');
  await settled(page);
  for (const c of 'NONAME') await page.keyboard.press(c);
  await page.keyboard.press('Enter');
  await settled(page);
  const script = await page.evaluate(() => window.paint16.recording());
  assert.match(script, /^mouse 220 30 1( \d+)?\nmouse 220 30 0/m);
  assert.match(script, /^mouse 160 30 1( \d+)?\n(key \d+\n)+mouse 160 30 0/m);
  assert.deepEqual(await keysRead(), [78, 79, 78, 65, 77, 69, 13]);
  const native = replayNatively(script);
  assert.equal(native.status, 0, native.stderr);
  assert.equal(firstDifference(await shownScreen(page), native.screen.rgb), null);
  // Loaded back: the second line is gone.
  const saved = replayNatively(script.slice(0, script.indexOf('mouse 220 30 0')));
  assert.equal(firstDifference(await shownScreen(page), saved.screen.rgb), null);
});

test('a control character in a picture name is listed visibly, never as a name typed with ^', async () => {
  const input = new Input(page);
  for (const keys of [['Control+s', 'P', 'I', 'C'], ['^', 'S', 'P', 'I', 'C']]) {
    await input.click(290, 30);
    await input.click(220, 30);
    for (const k of keys) await page.keyboard.press(k);
    await page.keyboard.press('Enter');
    await settled(page);
  }
  await page.waitForSelector('#files a[data-picture="^SPIC"]');
  const shown = (name) => page.textContent(`#files a[data-picture="${name}"]`);
  assert.equal(await shown('\x13PIC'), '\u2413PIC');
  assert.equal(await shown('^SPIC'), '^SPIC');
  assert.ok((await pageFiles(page))['\x13PIC']);
  const download = page.waitForEvent('download');
  await page.click('#files a[data-picture="\x13PIC"]');
  assert.equal((await download).suggestedFilename(), '\u2413PIC');
});

test('each name is shown as no other name is', async () => {
  const cases = [
    ['\x13PIC', '\u2413PIC'], ['^SPIC', '^SPIC'], ['A\x7f', 'A\u2421'], ['\x00\x1f', '\u2400\u241f'], ['ÉTÉ~', 'ÉTÉ~'],
  ];
  for (const [name, shown] of cases) {
    assert.equal(await page.evaluate((n) => PageControls.visibleName(n), name), shown, JSON.stringify(name));
  }
});

test('names at the edges of what Load takes are taken: a space, ~, no-break space, ÿ, seven characters', async () => {
  for (const name of [' A', 'A~', '\u00a0B', 'ÿ', 'SEVENCH']) {
    const r = await page.evaluate((n) => window.paint16.uploadPicture(n, new Uint8Array(549 * 359)), name);
    assert.ok(r.ok, `${JSON.stringify(name)}: ${r.text}`);
  }
  // And a file of the largest size a picture file may have.
  const largest = await page.evaluate(() =>
    window.paint16.uploadFile(new File([new Uint8Array(549 * 359 * 2).fill(1)], 'big.pic'), 'LARGEST'));
  assert.ok(largest.ok, largest.text);
  const all = [' A', 'A~', 'LARGEST', 'SEVENCH', '\u00a0B', 'ÿ'];
  assert.deepEqual((await page.evaluate(() => window.paint16.files())).sort(), all.sort());
});

test('a press on the page\'s buttons leaves the keyboard on the screen', async () => {
  for (const id of ['undo', 'redo']) {
    await page.click('#' + id);
    assert.equal(await page.evaluate(() => document.activeElement.id), 'screen', id);
  }
  await page.click('button.key[data-key="Enter"]');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'screen', 'Enter');
});

test('a letter and its accent typed apart are the one letter, in the keyboard field and in a name', async () => {
  const input = new Input(page);
  await startText(input);
  await page.fill('#keyboard', 'e\u0301');
  await page.keyboard.press('Enter');
  await settled(page);
  assert.deepEqual(await keysRead(), [233, 13]);
  const r = await page.evaluate(() => window.paint16.uploadPicture('CAF' + 'E\u0301', new Uint8Array(549 * 359)));
  assert.ok(r.ok, r.text);
  assert.ok((await pageFiles(page))['CAF\u00c9']);
});

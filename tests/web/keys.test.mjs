// The keyboard and buttons of the page give the program the window's codes:
// read through real key presses and checked in the session's recording.
import assert from 'node:assert/strict';
import { beforeEach, test } from 'node:test';
import { Input, openPaint16, serverAndBrowser, settled } from './support.mjs';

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
    ['a', [97]], ['Shift+B', [66]], ['Backspace', [8]], ['Escape', [27]], ['Tab', [9]], ['F1', [0, 59]],
    ['F10', [0, 68]], ['F11', [0, 133]], ['F12', [0, 134]], ['Home', [0, 71]], ['ArrowUp', [0, 72]],
    ['PageUp', [0, 73]], ['ArrowLeft', [0, 75]], ['ArrowRight', [0, 77]], ['End', [0, 79]],
    ['ArrowDown', [0, 80]], ['PageDown', [0, 81]], ['Insert', [0, 82]], ['Delete', [0, 83]],
    ['Control+a', [1]], ['Control+Shift+Z', [26]],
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

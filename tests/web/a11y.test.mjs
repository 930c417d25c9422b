// The page for a screen reader and a keyboard: axe-core, from the lockfile,
// finds no violation on a desktop and on a phone, the help open or not; the
// file controls are buttons the keyboard reaches, status messages are in a
// live region, and so are the program's own prompts and messages, in its
// words, and a storage the browser refuses as soon as the page opens.
import assert from 'node:assert/strict';
import { createRequire } from 'node:module';
import { test } from 'node:test';
import { Input, openPaint16, serverAndBrowser, settled } from './support.mjs';

const web = serverAndBrowser();
const axePath = createRequire(import.meta.url).resolve('axe-core/axe.min.js');

// Every rule axe has, the best practices and the target size included.
async function violations(page) {
  await page.addScriptTag({ path: axePath });
  const result = await page.evaluate(() =>
    window.axe.run(document, { rules: { 'target-size': { enabled: true } }, resultTypes: ['violations'] }),
  );
  return result.violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`);
}

for (const [what, options] of [
  ['a desktop window', { viewport: { width: 1000, height: 700 } }],
  ['a phone', { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, hasTouch: true, isMobile: true }],
]) {
  test(`axe-core finds no violation on ${what}, with the help closed and open`, async () => {
    const context = await web.browser.newContext(options);
    const page = await openPaint16(context, web.server.url);
    await page.evaluate(() => window.paint16.uploadPicture('A', new Uint8Array(10)));
    assert.deepEqual(await violations(page), []);
    await page.click('#help-link');
    assert.deepEqual(await violations(page), []);
    await context.close();
  });
}

test('the keyboard reaches upload and import, and what they report is announced', async () => {
  const context = await web.browser.newContext({ viewport: { width: 1000, height: 700 } });
  const page = await openPaint16(context, web.server.url);
  const role = (id) => page.evaluate((i) => {
    const e = document.getElementById(i);
    return [e.getAttribute('role'), e.closest('main') !== null];
  }, id);
  // Playwright catches a file chooser only once it has told the browser to
  // hand them over, which it starts doing when the first wait begins: so
  // the wait begins here, long before the Enter that opens one.
  const chooserOpened = page.waitForEvent('filechooser');
  // The screen leaves the focus to the page with Esc and Tab; Tab goes on to each control.
  await page.keyboard.press('Escape');
  const reached = [];
  for (let i = 0; i < 40 && reached.length < 2; ++i) {
    await page.keyboard.press('Tab');
    const id = await page.evaluate(() => document.activeElement.id);
    if (id === 'upload-button' || id === 'import-button') reached.push(id);
  }
  assert.deepEqual(reached, ['upload-button', 'import-button']);
  await page.keyboard.press('Enter');
  const chooser = await chooserOpened;
  await chooser.setFiles({ name: 'x.png', mimeType: 'image/png', buffer: Buffer.from('not a PNG') });
  await page.waitForFunction(() => document.getElementById('status').textContent !== '');
  assert.deepEqual(await role('status'), ['status', true]);
  assert.deepEqual(await role('ended'), ['alert', true]);
  assert.equal(await page.getAttribute('#screen', 'role'), 'application');
  assert.match(await page.getAttribute('#screen', 'aria-label'), /paint16 screen/);
  await context.close();
});

const said = (page) => page.evaluate(() => document.getElementById('said').textContent.trim());

test("the program's prompts and messages are announced in its words, and the title names the picture from the start", async () => {
  const context = await web.browser.newContext({ viewport: { width: 1000, height: 700 } });
  const page = await openPaint16(context, web.server.url);
  assert.equal(await page.title(), 'NONAME - paint16');
  assert.equal(await page.getAttribute('#said', 'role'), 'status');
  const input = new Input(page);
  const cases = [
    { what: 'Load asks', act: () => input.click(160, 30), said: 'Enter File Name' },
    { what: 'Load finds no such picture', act: () => input.keys(['x', 'Enter'], [120, 13]), said: 'File Not Found' },
    { what: 'a key ends the message; Save As asks', act: async () => {
      await input.keys(['q'], [113]);
      await input.click(290, 30);
      await input.click(220, 30);
    }, said: 'Enter File Name' },
    { what: 'a bad name', act: () => input.keys(['.', 'Enter'], [46, 13]), said: 'Bad File Name' },
  ];
  for (const c of cases) {
    await c.act();
    await settled(page);
    assert.equal(await said(page), c.said, c.what);
  }
  await context.close();
});

test('a browser that gives the page no storage is said so when the page opens, and a Save says it cannot', async () => {
  const context = await web.browser.newContext({ viewport: { width: 1000, height: 700 } });
  await context.addInitScript(() => {
    IDBFactory.prototype.open = function () {
      throw new DOMException('storage is blocked for this site', 'SecurityError');
    };
  });
  const page = await openPaint16(context, web.server.url);
  await page.waitForFunction(() => /no storage/.test(document.getElementById('notice').textContent));
  assert.equal(await page.getAttribute('#notice', 'role'), 'status');
  const input = new Input(page);
  await input.click(220, 30);
  await settled(page);
  assert.equal(await said(page), 'Cannot Save File');
  await context.close();
});

// The page for a screen reader and a keyboard: axe-core, from the lockfile,
// finds no violation on a desktop and on a phone, the help open or not; the
// file controls are buttons the keyboard reaches, and status messages are
// in a live region.
import assert from 'node:assert/strict';
import { createRequire } from 'node:module';
import { test } from 'node:test';
import { openPaint16, serverAndBrowser } from './support.mjs';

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

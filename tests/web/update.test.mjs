// Updates: the service worker keeps the build the server has now, also
// behind a server that lets the browser keep files for an hour; the page
// says when a new version is ready and opens it at the next load; and a
// first visit moves each file once.
import assert from 'node:assert/strict';
import { cpSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { launchBrowser, openPaint16, Site, startServer, webDir } from './support.mjs';

let browser = null;
before(async () => {
  browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
});

// A copy of the build that differs from it as the next build would: its
// page carries `mark`, and its worker a version of its own.
function nextBuild(dir, mark) {
  const out = join(dir, mark);
  cpSync(webDir, out, { recursive: true });
  const page = join(out, 'index.html');
  writeFileSync(page, readFileSync(page, 'utf8').replace('<head>', `<head>\n<meta name="build" content="${mark}">`));
  const worker = join(out, 'sw.js');
  writeFileSync(worker, readFileSync(worker, 'utf8').replace(/const kVersion = '[^']*'/, `const kVersion = '${mark}'`));
  // The server would send the gzipped copies of the build before.
  for (const file of ['index.html.gz', 'sw.js.gz']) rmSync(join(out, file));
  return out;
}

const buildOf = (page) => page.evaluate(() => document.querySelector('meta[name=build]')?.content ?? null);

test('behind a server that lets files be kept an hour, the update arrives, is announced, and opens at the next load', async () => {
  const site = new Site();
  const first = nextBuild(site.dir, 'first');
  const second = nextBuild(site.dir, 'second');
  site.serve(first);
  const server = await startServer(site.root, ['--max-age', '3600']);
  const context = await browser.newContext();
  try {
    const page = await openPaint16(context, server.url);
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null);
    await page.reload();
    await page.waitForFunction(() => window.paint16 && window.paint16.frames >= 1);
    assert.equal(await buildOf(page), 'first');

    site.serve(second);
    await page.reload();
    await page.waitForFunction(() => window.paint16 && window.paint16.frames >= 1);
    assert.equal(await buildOf(page), 'first', 'the page open is the build it came with');
    await page.waitForFunction(() => /new version of paint16 is ready/.test(document.getElementById('notice').textContent));
    await page.reload();
    await page.waitForFunction(() => window.paint16 && window.paint16.frames >= 1);
    assert.equal(await buildOf(page), 'second');
    await page.reload();
    assert.equal(await buildOf(page), 'second', 'and it stays');
  } finally {
    await context.close();
    server.stop();
    site.remove();
  }
});

test('a first visit moves each file once, and the page once under one name', async () => {
  const server = await startServer(webDir, ['--log']);
  const context = await browser.newContext();
  try {
    const page = await openPaint16(context, server.url);
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null);
    await page.waitForLoadState('networkidle');
    const sent = {};
    for (const r of server.requests) {
      if (r.status === 200) sent[r.path] = (sent[r.path] ?? 0) + 1;
    }
    for (const [path, times] of Object.entries(sent)) assert.equal(times, 1, `${path} sent ${times} times`);
    assert.equal(sent['/index.html'], undefined, 'the page is kept as / alone');
    for (const path of ['/', '/index.js', '/index.wasm', '/sw.js']) assert.equal(sent[path], 1, path);
  } finally {
    await context.close();
    server.stop();
  }
});

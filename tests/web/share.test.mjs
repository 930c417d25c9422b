// Share and the session player: a session shared as a link opens in a
// fresh browser with no storage to the sharer's screen, its step marks
// give the screens that shot lines give, and it stores nothing there; links
// go between the page and the native program both ways; bad links leave
// the normal page with a message.
import assert from 'node:assert/strict';
import { readFileSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { test } from 'node:test';
import { deflateSync } from 'node:zlib';
import {
  firstDifference, Input, openPaint16, readRgb, rgbaToRgb, runNatively, serverAndBrowser, shownScreen,
  temporaryDirectory,
} from './support.mjs';

const web = serverAndBrowser();

// The player's screen as RGB, once it shows the screen after `reads` reads.
async function playerScreen(page, reads) {
  await page.evaluate((at) => Paint16Player.seek(at), reads);
  await page.waitForFunction((at) => Paint16Player.shown === at, reads);
  const rgba = await page.evaluate(() =>
    Array.from(document.getElementById('player-screen').getContext('2d').getImageData(0, 0, 640, 480).data));
  return rgbaToRgb(rgba);
}

async function openPlayer(context, url) {
  const page = await context.newPage();
  await page.goto(url);
  await page.waitForFunction(() => window.Paint16Player && Paint16Player.visible && Paint16Player.shown === Paint16Player.reads);
  return page;
}

// The recording with a shot line after each of the reads in `marks`, a
// mouse line of many reads split where a mark falls in it.
function withShots(script, marks) {
  const out = [];
  let reads = 0;
  let next = 0;
  const shot = () => out.push(`shot mark${next++}.png`);
  while (next < marks.length && marks[next] === 0) shot();
  for (const line of script.split('\n')) {
    const f = line.trim().split(/\s+/);
    if (!['mouse', 'key', 'undo', 'redo'].includes(f[0])) continue;
    let count = f[0] === 'mouse' && f.length === 5 ? Number(f[4]) : 1;
    while (count > 0) {
      const take = next < marks.length ? Math.min(count, marks[next] - reads) : count;
      out.push(f[0] === 'mouse' ? `mouse ${f[1]} ${f[2]} ${f[3]} ${take}` : line);
      reads += take;
      count -= take;
      while (next < marks.length && marks[next] === reads) shot();
    }
  }
  return out.join('\n') + '\n';
}

// The number of pictures the page's storage holds.
function storedPictures(page) {
  return page.evaluate(
    () =>
      new Promise((resolve) => {
        const r = indexedDB.open('/pictures');
        r.onsuccess = () => {
          const db = r.result;
          if (!db.objectStoreNames.contains('FILE_DATA')) return resolve(0);
          const count = db.transaction('FILE_DATA').objectStore('FILE_DATA').count();
          count.onsuccess = () => resolve(count.result);
        };
        r.onerror = () => resolve(-1);
      }),
  );
}

function base64url(bytes) {
  return Buffer.from(bytes).toString('base64').replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
}

test('a shared session opens in a fresh browser to the same screens, and replays natively', async () => {
  const sharer = await web.browser.newContext({ viewport: { width: 1000, height: 800 } });
  const page = await openPaint16(sharer, web.server.url);
  // A picture kept before the session, which the session loads: the link carries it.
  const outside = Buffer.alloc(549 * 359);
  for (let i = 0; i < outside.length; ++i) outside[i] = (Math.floor(i / 359) >> 4) % 16 === 10 ? 9 : (Math.floor(i / 359) >> 4) % 16;
  assert.ok((await page.evaluate((bytes) => window.paint16.uploadPicture('EXT', new Uint8Array(bytes)), [...outside])).ok);
  const input = new Input(page);
  // Strokes, saved as PIC; a fill in red; text; an undo; then a Load of PIC.
  await input.click(25, 55);
  await input.drag([[130, 70], [170, 90], [230, 80]]);
  await input.drag([[150, 200], [250, 260]]);
  await input.click(290, 30);
  await input.type('PIC');
  await input.keys(['Enter'], [13]);
  await input.click(55, 115);
  await input.click(240, 420);
  await input.click(400, 300);
  await input.click(25, 205);
  await input.click(120, 330);
  await input.type('hello');
  await input.keys(['Enter'], [13]);
  await input.click(25, 55);
  await input.drag([[300, 100], [350, 150]]);
  await page.keyboard.press('Control+z');
  await input.click(160, 30);
  await input.type('PIC');
  await input.keys(['Enter'], [13]);
  await input.drag([[400, 350], [500, 370]]);
  await input.click(160, 30);
  await input.type('EXT');
  await input.keys(['Enter'], [13]);
  await input.drag([[200, 350], [300, 370]]);
  await page.keyboard.press('Control+z');
  await page.keyboard.press('Control+z');
  await input.move(10, 470);

  await page.click('#share');
  await page.waitForFunction(() => document.getElementById('share-link').value.includes('#s='));
  const link = await page.inputValue('#share-link');
  assert.ok(link.startsWith(web.server.url + '#s='), link.slice(0, 80));
  assert.match(await page.textContent('#share-note'), /never sent to any server/);
  const sharerScreen = await shownScreen(page);
  const recording = await page.evaluate(() => window.paint16.recording());

  const viewer = await web.browser.newContext({ viewport: { width: 1000, height: 800 } });
  const player = await openPlayer(viewer, link);
  const reads = await player.evaluate(() => Paint16Player.reads);
  assert.equal(firstDifference(await playerScreen(player, reads), sharerScreen), null, 'the final screen');

  // Each step mark shows what a shot line at that read writes natively.
  const marks = await player.evaluate(() => Paint16Player.steps);
  assert.ok(marks.length >= 5, `the steps: ${marks}`);
  const dir = temporaryDirectory();
  try {
    // Natively the Load of EXT finds it as the user's file; the session makes PIC itself.
    writeFileSync(join(dir, 'EXT'), outside);
    writeFileSync(join(dir, 'marks.replay'), withShots(recording, marks));
    const run = runNatively(['--replay', 'marks.replay'], dir);
    assert.equal(run.status, 0, run.stderr);
    for (let i = 0; i < marks.length; ++i) {
      const native = readRgb(readFileSync(join(dir, `mark${i}.png`))).rgb;
      assert.equal(firstDifference(await playerScreen(player, marks[i]), native), null, `step mark ${i} at read ${marks[i]}`);
    }
    // The link replays natively to the same screen, carrying EXT (from a file: a long link outgrows an argument).
    rmSync(join(dir, 'EXT'));
    writeFileSync(join(dir, 'shared.link'), link);
    const linked = runNatively(['--replay', 'shared.link', '--screenshot', 'linked.png'], dir);
    assert.equal(linked.status, 0, linked.stderr);
    assert.equal(firstDifference(readRgb(readFileSync(join(dir, 'linked.png'))).rgb, sharerScreen), null, 'natively');
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
  assert.equal(await storedPictures(player), 0, 'the viewer stores no picture');
  await viewer.close();
  await sharer.close();
});

test('a link made natively opens in the page to the native screen; Edit a copy takes the picture', async () => {
  const dir = temporaryDirectory();
  try {
    const lines = ['mouse 25 55 1', 'mouse 25 55 0'];
    for (let i = 0; i < 12; ++i) lines.push(`mouse ${150 + i * 20} ${100 + (i % 4) * 30} 1`);
    lines.push('mouse 400 160 0', 'mouse 55 115 1', 'mouse 55 115 0', 'mouse 300 300 1', 'mouse 300 300 0 30');
    writeFileSync(join(dir, 'drawn.replay'), lines.join('\n') + '\n');
    const made = runNatively(['--link', 'drawn.replay', '--page', web.server.url], dir);
    assert.equal(made.status, 0, made.stderr);
    const link = made.stdout.trim();
    assert.equal(runNatively(['--replay', 'drawn.replay', '--screenshot', 'native.png'], dir).status, 0);
    const native = readRgb(readFileSync(join(dir, 'native.png'))).rgb;

    const context = await web.browser.newContext({ viewport: { width: 1000, height: 800 } });
    const page = await openPlayer(context, link);
    const reads = await page.evaluate(() => Paint16Player.reads);
    assert.equal(firstDifference(await playerScreen(page, reads), native), null);
    // The controls are named and large enough to hit.
    for (const name of ['Play', 'Speed 4x', 'Previous step', 'Next step', 'Timelapse GIF', 'Edit a copy', 'Close']) {
      const box = await page.locator('#player').getByRole('button', { name, exact: true }).boundingBox();
      assert.ok(box && box.width >= 24 && box.height >= 24, name);
    }
    assert.ok(await page.getByRole('slider', { name: 'Position in the session' }).isVisible());
    // Play from the start at 16x runs to the end.
    await page.click('[data-speed="16"]');
    await page.evaluate(() => Paint16Player.seek(0));
    await page.focus('#player-scrubber');
    await page.keyboard.press('Space');
    await page.waitForFunction(() => document.getElementById('player-play').textContent === 'Pause');
    await page.waitForFunction(() => Paint16Player.shown === Paint16Player.reads, null, { timeout: 20000 });

    await page.getByRole('button', { name: 'Edit a copy' }).click();
    await page.waitForFunction(() => window.paint16 && window.paint16.frames >= 1 && !location.hash);
    await page.evaluate(() => window.paint16.idle());
    const shown = await shownScreen(page);
    // The canvas is the session's; the menu and tools are the page's own start-up screen.
    for (let y = 41; y <= 399; y += 7) {
      const at = (y * 640 + 71) * 3;
      assert.ok(shown.subarray(at, at + 549 * 3).equals(native.subarray(at, at + 549 * 3)), `canvas row ${y}`);
    }
    assert.equal(await storedPictures(page), 0, 'nothing is stored before a Save');
    // A share of the copy carries the picture it opened with.
    const copyLink = await page.evaluate(async () => (await paint16Sharing()).share.makeLink());
    writeFileSync(join(dir, 'copy.link'), copyLink);
    const replayed = runNatively(['--replay', 'copy.link', '--screenshot', 'copy.png'], dir);
    assert.equal(replayed.status, 0, replayed.stderr);
    assert.equal(firstDifference(readRgb(readFileSync(join(dir, 'copy.png'))).rgb, await shownScreen(page)), null);
    await context.close();
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
});

test('a recording or a session file dropped on the page opens in the player', async () => {
  const dir = temporaryDirectory();
  try {
    const script = '# paint16 session\nmouse 25 55 1\nmouse 25 55 0\nmouse 200 200 1\nmouse 260 240 1\nmouse 260 240 0 3\n';
    writeFileSync(join(dir, 'drop.replay'), script);
    assert.equal(runNatively(['--replay', 'drop.replay', '--screenshot', 'native.png'], dir).status, 0);
    const native = readRgb(readFileSync(join(dir, 'native.png'))).rgb;
    const link = runNatively(['--link', 'drop.replay'], dir).stdout.trim();
    const context = await web.browser.newContext({ viewport: { width: 1000, height: 800 } });
    const page = await openPaint16(context, web.server.url);
    for (const [name, text] of [['drop.replay', script], ['paint16-session.link', link + '\n']]) {
      await page.evaluate(([fileName, contents]) => {
        const transfer = new DataTransfer();
        transfer.items.add(new File([contents], fileName, { type: 'text/plain' }));
        document.getElementById('screen').dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
      }, [name, text]);
      await page.waitForFunction(() => window.Paint16Player && Paint16Player.visible && Paint16Player.shown === Paint16Player.reads);
      const reads = await page.evaluate(() => Paint16Player.reads);
      assert.equal(reads, 7, name);
      assert.equal(firstDifference(await playerScreen(page, reads), native), null, name);
      await page.keyboard.press('Escape');
      await page.waitForFunction(() => !Paint16Player.visible);
    }
    assert.deepEqual(await page.evaluate(() => window.paint16.files()), [], 'nothing was uploaded');
    await context.close();
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
});

test('damaged, foreign and oversized links give a message and the normal page', async () => {
  const good = runNatively(['--link', '/dev/null'], '/tmp');
  assert.equal(good.status, 0, good.stderr);
  const fragment = good.stdout.trim().slice(good.stdout.indexOf('#'));
  const bomb = base64url(Buffer.concat([Buffer.from([1]), deflateSync(Buffer.alloc(17 << 20), { level: 9 })]));
  const cases = [
    ['cut short', fragment.slice(0, -4), /cannot be opened: the link is damaged or cut short/],
    ['not base64url', '#s=AX*', /not base64url/],
    ['another version', '#s=' + base64url(Buffer.concat([Buffer.from([7]), deflateSync(Buffer.from([0]))])), /version 7/],
    ['a bomb', '#s=' + bomb, /expands to more than 16 MiB/],
    ['an unknown line', '#s=' + base64url(Buffer.concat([Buffer.from([1]), deflateSync(Buffer.from([0, 200]))])), /unknown kind 200/],
  ];
  const context = await web.browser.newContext();
  for (const [what, hash, message] of cases) {
    const page = await openPaint16(context, web.server.url + hash);
    await page.waitForFunction(() => /cannot be opened/.test(document.getElementById('status').textContent));
    assert.match(await page.textContent('#status'), message, what);
    assert.equal(await page.evaluate(() => Paint16Player.visible), false, what);
    assert.equal(await storedPictures(page), 0, what);
    await page.close();
  }
  await context.close();
});

// The browser build's figures, measured in Debian's Chromium on localhost:
//   navigation to the first frame and to the first paint, the bytes of a
//   first visit, the same on a slow network, the page's idle main-thread
//   CPU, frames presented during a line drag per input event, the gzipped
//   wasm, and a shared link's length against gzip -9 of what it carries.
// Usage: node bench.mjs [RUNS]. Figures, not pass or fail: see docs/performance.md.
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { gzipSync } from 'node:zlib';
import { launchBrowser, openPaint16, settled, startServer, webDir } from './support.mjs';

const runs = Number(process.argv[2] ?? 10);
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

// Main-thread time of the page's tasks, in seconds, from Chromium's own counter.
async function taskSeconds(cdp) {
  const { metrics } = await cdp.send('Performance.getMetrics');
  return metrics.find((m) => m.name === 'TaskDuration').value;
}

// A drawing session of some minutes' worth of strokes, with tool and colour
// changes, text, a Save As and a Load; the length of its link's fragment
// and of gzip -9 of its recording's text and the picture it loaded.
async function shareFigures(browser, url) {
  const context = await browser.newContext({ viewport: { width: 900, height: 620 } });
  const page = await openPaint16(context, url);
  const box = await page.locator('#screen').boundingBox();
  const at = (x, y) => [box.x + ((x + 0.5) * box.width) / 640, box.y + ((y + 0.5) * box.height) / 480];
  const click = async (x, y) => {
    await page.mouse.click(...at(x, y));
    await settled(page);
  };
  const tools = [[25, 55], [55, 55], [25, 85], [25, 115]];
  let seed = 7;
  const random = (n) => ((seed = (seed * 48271) % 2147483647) % n);
  for (let stroke = 0; stroke < 120; ++stroke) {
    if (stroke % 10 === 0) await click(...tools[random(tools.length)]);
    if (stroke % 7 === 0) await click(115 + 30 * random(8) + 12, random(2) ? 420 : 450);
    let x = 100 + random(480);
    let y = 60 + random(320);
    await page.mouse.move(...at(x, y));
    await page.mouse.down();
    for (let i = 0; i < 40; ++i) {
      x = Math.min(615, Math.max(75, x + random(9) - 4));
      y = Math.min(395, Math.max(45, y + random(7) - 3));
      await page.mouse.move(...at(x, y));
      await new Promise((r) => setTimeout(r, 4));
    }
    await page.mouse.up();
    await settled(page);
  }
  // Text, then Save As, Clear and Load: each a press and a typed line.
  const typed = async (x, y, text) => {
    await click(x, y);
    await page.keyboard.type(text);
    await page.keyboard.press('Enter');
    await settled(page);
  };
  await click(25, 205);
  await typed(120, 380, 'a few minutes of drawing');
  await typed(290, 30, 'BENCH');
  await click(360, 30);
  await typed(160, 30, 'BENCH');
  const link = await page.evaluate(async () => (await paint16Sharing()).share.makeLink());
  const recording = await page.evaluate(() => window.paint16.recording());
  const picture = Buffer.from(await page.evaluate(() => window.paint16.readPicture('BENCH')));
  // The player replays from the start at every move of its scrubber.
  const player = await context.newPage();
  await player.goto(link);
  await player.waitForFunction(() => window.Paint16Player && Paint16Player.visible && Paint16Player.shown === Paint16Player.reads);
  const replayMs = await player.evaluate(async () => {
    const times = [];
    for (let i = 1; i <= 5; ++i) {
      const t0 = performance.now();
      await Paint16Player.seek(Paint16Player.reads - i);
      times.push(performance.now() - t0);
    }
    return times.sort((a, b) => a - b)[2];
  });
  await context.close();
  const fragment = link.length - link.indexOf('#');
  const gzipped = gzipSync(Buffer.concat([Buffer.from(recording), picture]), { level: 9 }).length;
  const recordingAlone = gzipSync(Buffer.from(recording), { level: 9 }).length;
  return { fragment, gzipped, recordingAlone, replayMs, lines: recording.split('\n').length - 1 };
}

const server = await startServer();
const browser = await launchBrowser();
try {
  const firstFrames = [];
  const firstPaints = [];
  const visitBytes = [];
  for (let i = 0; i < runs; ++i) {
    const context = await browser.newContext({ viewport: { width: 900, height: 620 } });
    const page = await context.newPage();
    const network = await context.newCDPSession(page);
    await network.send('Network.enable');
    let bytes = 0;
    network.on('Network.loadingFinished', (e) => { bytes += e.encodedDataLength; });
    await page.goto(server.url);
    await page.waitForFunction(() => window.paint16 && window.paint16.frames >= 1);
    firstFrames.push(await page.evaluate(() => window.paint16.firstFrameMs));
    firstPaints.push(await page.evaluate(() => performance.getEntriesByName('first-contentful-paint')[0]?.startTime ?? NaN));
    await settled(page);
    visitBytes.push(bytes);
    await context.close();
  }

  // Slow 3G as Chromium's tools name it: 400 ms round trips, 400 kbit/s down.
  const slowContext = await browser.newContext({ viewport: { width: 900, height: 620 } });
  const slowPage = await slowContext.newPage();
  const slow = await slowContext.newCDPSession(slowPage);
  await slow.send('Network.enable');
  await slow.send('Network.emulateNetworkConditions', {
    offline: false, latency: 400, downloadThroughput: 50 * 1024, uploadThroughput: 50 * 1024,
  });
  await slowPage.goto(server.url);
  await slowPage.waitForFunction(() => window.paint16 && window.paint16.frames >= 1, null, { timeout: 120000 });
  const slowPaint = await slowPage.evaluate(() => performance.getEntriesByName('first-contentful-paint')[0]?.startTime);
  const slowFrame = await slowPage.evaluate(() => window.paint16.firstFrameMs);
  await slowContext.close();

  const context = await browser.newContext({ viewport: { width: 900, height: 620 } });
  const page = await openPaint16(context, server.url);
  const cdp = await context.newCDPSession(page);
  await cdp.send('Performance.enable');
  await settled(page);
  const idle = [];
  for (let i = 0; i < 3; ++i) {
    const before = await taskSeconds(cdp);
    await new Promise((r) => setTimeout(r, 5000));
    idle.push(((await taskSeconds(cdp)) - before) / 5);
  }

  // A line drag: one pointer move every 10 ms, faster than the display.
  const box = await page.locator('#screen').boundingBox();
  const at = (x, y) => [box.x + ((x + 0.5) * box.width) / 640, box.y + ((y + 0.5) * box.height) / 480];
  await page.mouse.click(...at(55, 55));
  await settled(page);
  await page.mouse.move(...at(120, 60));
  await page.mouse.down();
  await settled(page);
  const moves = 120;
  const framesBefore = await page.evaluate(() => window.paint16.frames);
  const start = Date.now();
  for (let i = 1; i <= moves; ++i) {
    await page.mouse.move(...at(120 + i * 4, 60 + i * 2));
    await new Promise((r) => setTimeout(r, 10));
  }
  await settled(page);
  const seconds = (Date.now() - start) / 1000;
  const frames = (await page.evaluate(() => window.paint16.frames)) - framesBefore;
  await page.mouse.up();
  const rate = await page.evaluate(
    () => new Promise((resolve) => {
      let n = 0;
      const t0 = performance.now();
      const tick = () => (++n < 60 ? requestAnimationFrame(tick) : resolve((n * 1000) / (performance.now() - t0)));
      requestAnimationFrame(tick);
    }),
  );
  await context.close();

  const share = await shareFigures(browser, server.url);

  const wasm = readFileSync(join(webDir, 'index.wasm'));
  const gz = gzipSync(wasm, { level: 9 }).length;
  console.log('| figure | measured | target |');
  console.log('|---|---|---|');
  const range = (xs) => `${median(xs).toFixed(0)} ms (${Math.min(...xs).toFixed(0)} to ${Math.max(...xs).toFixed(0)})`;
  console.log(`| navigation to the first frame (median of ${runs}) | ${range(firstFrames)} | <= 120 ms (and <= 300 ms) |`);
  console.log(`| navigation to the first paint, the loading line | ${range(firstPaints)} | — |`);
  console.log(`| bytes over the network, first visit | ${(median(visitBytes) / 1024).toFixed(0)} KB | — |`);
  console.log(`| slow 3G: first paint, the loading line / first frame | ${(slowPaint / 1000).toFixed(1)} s / ${(slowFrame / 1000).toFixed(1)} s | — |`);
  console.log(`| idle main-thread CPU, 3 x 5 s | ${(median(idle) * 100).toFixed(2)} % of a core (${idle.map((x) => (x * 100).toFixed(2)).join(', ')}) | <= 1 % |`);
  console.log(`| frames during a line drag | ${frames} for ${moves} pointer moves in ${seconds.toFixed(2)} s (${(frames / seconds).toFixed(0)}/s; display ${rate.toFixed(0)} Hz) | one per event, up to the display rate |`);
  console.log(`| a shared link's fragment against gzip -9 of its recording (${share.lines} lines) and the picture it loaded | ${share.fragment} characters against ${share.gzipped} bytes: ${(share.fragment / share.gzipped).toFixed(2)} | <= 0.5 |`);
  console.log(`| the same against gzip -9 of the recording alone | ${share.fragment} characters against ${share.recordingAlone} bytes: ${(share.fragment / share.recordingAlone).toFixed(2)} | — |`);
  console.log(`| the player's replay of that session to a point, from the start (median of 5) | ${share.replayMs.toFixed(1)} ms | a few ms |`);
  console.log(`| index.wasm gzipped | ${(gz / 1024).toFixed(1)} KB (${(wasm.length / 1024).toFixed(1)} KB plain) | <= 200 KB |`);
} finally {
  await browser.close();
  server.stop();
}

// What the browser tests share: Debian's Chromium driven by playwright-core,
// the static server, the native program for comparison, and input given to
// both in the same screen coordinates.
import { spawn, spawnSync } from 'node:child_process';
import {
  accessSync, constants, mkdtempSync, readdirSync, readFileSync, renameSync, rmSync, statSync, symlinkSync, writeFileSync,
} from 'node:fs';
import { tmpdir } from 'node:os';
import { delimiter, dirname, join, resolve } from 'node:path';
import { after, before } from 'node:test';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { PNG } from 'pngjs';

const here = dirname(fileURLToPath(import.meta.url));
export const sourceDir = resolve(here, '..', '..');
export const webDir = process.env.PAINT16_WEB_DIR ?? join(sourceDir, 'build', 'web');
export const nativeBinary = process.env.PAINT16 ?? join(sourceDir, 'build', 'release', 'paint16');

export const kPalette = [
  [0, 0, 0], [0, 0, 170], [0, 170, 0], [0, 170, 170], [170, 0, 0], [170, 0, 170], [170, 85, 0], [170, 170, 170],
  [85, 85, 85], [85, 85, 255], [85, 255, 85], [85, 255, 255], [255, 85, 85], [255, 85, 255], [255, 255, 85],
  [255, 255, 255],
];

// Chromium from PAINT16_CHROMIUM or the PATH, as users keep it in many places.
export function findChromium() {
  if (process.env.PAINT16_CHROMIUM) return process.env.PAINT16_CHROMIUM;
  for (const dir of (process.env.PATH ?? '').split(delimiter)) {
    for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
      const path = join(dir, name);
      try {
        accessSync(path, constants.X_OK);
        return path;
      } catch {}
    }
  }
  throw new Error('no chromium on the PATH; set PAINT16_CHROMIUM');
}

// Without these, Chromium keeps trying to reach hosts the test has no business with.
const kChromiumArgs = [
  '--disable-gpu',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
];

export function launchBrowser() {
  return chromium.launch({ executablePath: findChromium(), headless: true, args: kChromiumArgs });
}

// A browser with a profile of its own that outlives it, for storage across restarts.
export function launchWithProfile(profileDir, viewport = { width: 1000, height: 700 }) {
  return chromium.launchPersistentContext(profileDir, {
    executablePath: findChromium(),
    headless: true,
    args: kChromiumArgs,
    viewport,
    acceptDownloads: true,
  });
}

// Starts the static server on 127.0.0.1 with server.mjs's options; stop()
// ends it by its process id. With '--log', `requests` holds its answers.
export async function startServer(root = webDir, options = []) {
  const child = spawn(process.execPath, [join(here, 'server.mjs'), root, '0', ...options], {
    stdio: ['ignore', 'pipe', 'inherit'],
  });
  const requests = [];
  const url = await new Promise((resolveUrl, reject) => {
    let text = '';
    child.stdout.on('data', (chunk) => {
      text += chunk;
      const lines = text.split('\n');
      text = lines.pop();
      for (const line of lines) {
        if (line.startsWith('{')) requests.push(JSON.parse(line));
        const match = line.match(/^http:\/\/127\.0\.0\.1:\d+\/$/);
        if (match) resolveUrl(match[0]);
      }
    });
    child.on('exit', (code) => reject(new Error(`the server stopped with status ${code}`)));
  });
  return {
    url,
    requests,
    stop() {
      process.kill(child.pid);
    },
  };
}

// Opens the page and waits for its first frame.
// The server and the browser the tests of a file share, started before
// them and ended after them: web.server and web.browser once they run.
// `then(web)` runs once both are up, in the same hook: Node 20 runs the
// before hooks of a file all at once, not one after another.
export function serverAndBrowser(then = async () => {}) {
  const web = { server: null, browser: null };
  before(async () => {
    web.server = await startServer();
    web.browser = await launchBrowser();
    await then(web);
  });
  after(async () => {
    await web.browser?.close();
    web.server?.stop();
  });
  return web;
}

export async function openPaint16(context, url) {
  const page = await context.newPage();
  await page.goto(url);
  await page.waitForFunction(() => window.paint16 && window.paint16.frames >= 1);
  return page;
}

// Resolves once the program has taken every event given so far and waits for more.
export function settled(page) {
  return page.evaluate(() => window.paint16.idle());
}

// The page's centre of screen pixel (x, y), in CSS pixels of the page.
async function pagePoint(page, x, y) {
  const box = await page.locator('#screen').boundingBox();
  return { x: box.x + ((x + 0.5) * box.width) / 640, y: box.y + ((y + 0.5) * box.height) / 480 };
}

// Input in screen pixels, given to the page as real mouse and keyboard
// events, and written down as the native replay script of the same input.
export class Input {
  constructor(page) {
    this.page = page;
    this.script = [];
    this.buttons = 0;
    this.at = { x: 0, y: 0 };
  }

  // One read of each state: the page reads a held state again while it
  // waits, which the program takes as the same press held.
  mouseLine() {
    this.script.push(`mouse ${this.at.x} ${this.at.y} ${this.buttons}`);
  }

  async move(x, y) {
    const p = await pagePoint(this.page, x, y);
    await this.page.mouse.move(p.x, p.y);
    this.at = { x, y };
    this.mouseLine();
    await settled(this.page);
  }

  async down() {
    await this.page.mouse.down();
    this.buttons |= 1;
    this.mouseLine();
    await settled(this.page);
  }

  async up() {
    await this.page.mouse.up();
    this.buttons &= ~1;
    this.mouseLine();
    await settled(this.page);
  }

  async click(x, y) {
    await this.move(x, y);
    await this.down();
    await this.up();
  }

  async drag(points) {
    await this.move(...points[0]);
    await this.down();
    for (const p of points.slice(1)) await this.move(...p);
    await this.up();
  }

  // Keys by their KeyboardEvent names; `codes` is what the program should read.
  async keys(names, codes) {
    for (const name of names) await this.page.keyboard.press(name);
    this.script.push(`key ${codes.join(' ')}`);
    await settled(this.page);
  }

  async type(text) {
    await this.keys([...text], [...text].map((c) => c.charCodeAt(0)));
  }

  text() {
    return this.script.join('\n') + '\n';
  }
}

// Runs the native program on a replay script in a new directory holding
// `files`; the final screen as palette RGB and the directory's files.
export function replayNatively(script, files = {}) {
  const dir = mkdtempSync(join(tmpdir(), 'paint16-web-'));
  try {
    for (const [name, bytes] of Object.entries(files)) writeFileSync(join(dir, name), bytes);
    const scriptPath = join(dir, '..', `${dir.split('/').pop()}.replay`);
    writeFileSync(scriptPath, script);
    const shotPath = `${scriptPath}.png`;
    const run = spawnSync(nativeBinary, ['--replay', scriptPath, '--screenshot', shotPath], { cwd: dir, encoding: 'utf8' });
    if (run.error) throw run.error;
    const screen = readRgb(readFileSync(shotPath));
    rmSync(scriptPath);
    rmSync(shotPath);
    return { status: run.status, stderr: run.stderr, screen, files: directoryFiles(dir) };
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

// Runs the native program with these arguments in `cwd`.
export function runNatively(args, cwd) {
  return spawnSync(nativeBinary, args, { cwd, encoding: 'utf8' });
}

// The regular files directly in `dir`, name to bytes.
export function directoryFiles(dir) {
  const files = {};
  for (const name of readdirSync(dir).sort()) {
    if (statSync(join(dir, name)).isFile()) files[name] = readFileSync(join(dir, name));
  }
  return files;
}

// A PNG as RGB bytes, row by row.
export function readRgb(bytes) {
  const png = PNG.sync.read(Buffer.from(bytes));
  const rgb = Buffer.alloc(png.width * png.height * 3);
  for (let i = 0, j = 0; i < png.data.length; i += 4, j += 3) png.data.copy(rgb, j, i, i + 3);
  return { width: png.width, height: png.height, rgb };
}

// RGBA pixels (a canvas's) as RGB bytes.
export function rgbaToRgb(rgba) {
  const rgb = Buffer.alloc((rgba.length / 4) * 3);
  for (let i = 0, j = 0; i < rgba.length; i += 4, j += 3) {
    rgb[j] = rgba[i];
    rgb[j + 1] = rgba[i + 1];
    rgb[j + 2] = rgba[i + 2];
  }
  return rgb;
}

// What the page's canvas shows, as RGB bytes at 640x480.
export async function shownScreen(page) {
  const rgba = await page.evaluate(() => Array.from(window.paint16.shownPixels()));
  return rgbaToRgb(rgba);
}

// The files of the page's picture directory, scratch files included, name to bytes.
export async function pageFiles(page) {
  const files = await page.evaluate(() => window.paint16.allFiles());
  return Object.fromEntries(Object.entries(files).map(([name, bytes]) => [name, Buffer.from(bytes)]));
}

// The first differing pixel of two RGB screens, for a readable failure; null when equal.
export function firstDifference(a, b, width = 640) {
  if (a.length !== b.length) return `lengths ${a.length} and ${b.length}`;
  for (let i = 0; i < a.length; i += 3) {
    if (a[i] !== b[i] || a[i + 1] !== b[i + 1] || a[i + 2] !== b[i + 2]) {
      const p = i / 3;
      return `pixel (${p % width}, ${Math.floor(p / width)}): ${[...a.subarray(i, i + 3)]} against ${[...b.subarray(i, i + 3)]}`;
    }
  }
  return null;
}

export function temporaryDirectory() {
  return mkdtempSync(join(tmpdir(), 'paint16-web-'));
}

// A site whose files can be replaced while tabs have it open: the server
// serves `root`, a link that serve() turns to another build at once.
export class Site {
  constructor() {
    this.dir = temporaryDirectory();
    this.root = join(this.dir, 'site');
  }

  serve(files) {
    const link = join(this.dir, 'next');
    symlinkSync(files, link);
    renameSync(link, this.root);
  }

  remove() {
    rmSync(this.dir, { recursive: true, force: true });
  }
}

// --- pictures drawn, saved and loaded through the screen, as a user does ---

// The canvas interior of an RGB screen, where a loaded picture goes.
export function interior(rgb) {
  const rows = [];
  for (let y = 41; y <= 399; ++y) rows.push(rgb.subarray((y * 640 + 71) * 3, (y * 640 + 620) * 3));
  return Buffer.concat(rows);
}

// A filled rectangle in the colour of the swatch at `swatchX` (upper row),
// then yellow pencil dots; a different swatch or place gives another picture.
export async function drawSomething(input, swatchX = 217, from = [120, 60]) {
  await input.click(swatchX, 420);
  await input.click(25, 115);
  await input.drag([from, [400, 300]]);
  await input.click(127, 450);  // colour 15 ... 14
  await input.click(55, 115);
  await input.click(200, 200);
}

// Save As forgets the name, so the Save after it asks for one.
export async function saveAs(input, name) {
  await input.click(290, 30);
  await input.click(220, 30);
  await input.type(name);
  await input.keys(['Enter'], [13]);
}

export async function load(input, name) {
  await input.click(160, 30);
  await input.type(name);
  await input.keys(['Enter'], [13]);
}

export async function reopen(page) {
  await page.reload();
  await page.waitForFunction(() => window.paint16 && window.paint16.frames >= 1);
  await settled(page);
}

// Input to one of several tabs: the tab comes to the front first, as it
// does for the user (the browser holds back the frames of tabs behind).
export class TabInput extends Input {
  async move(x, y) {
    await this.page.bringToFront();
    return super.move(x, y);
  }

  async keys(names, codes) {
    await this.page.bringToFront();
    return super.keys(names, codes);
  }
}

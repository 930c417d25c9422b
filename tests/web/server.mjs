// A static file server for the browser build, on 127.0.0.1 only. A file
// with a gzipped copy beside it (FILE.gz, made by the build) goes out
// compressed to a browser that takes gzip. Each answer carries an ETag, and
// a browser that has the file already is told so (304) instead of sent it.
// Usage: node server.mjs DIR [PORT] [--max-age SECONDS] [--log]; PORT 0 (the
// default) takes a free one. Without --max-age the browser asks each time
// whether its copy is current, as it must while the build changes. --log
// prints a line of JSON for each answer: {path, status, bytes}.
// Prints "http://127.0.0.1:PORT/" once it listens.
import { createReadStream, statSync } from 'node:fs';
import { createServer } from 'node:http';
import { extname, join, normalize, resolve, sep } from 'node:path';

const args = process.argv.slice(2);
const log = args.includes('--log');
const ageAt = args.indexOf('--max-age');
const maxAge = ageAt < 0 ? null : Number(args[ageAt + 1]);
const positional = args.filter((a, i) => !a.startsWith('--') && (ageAt < 0 || i !== ageAt + 1));
const root = resolve(positional[0] ?? '.');
const port = Number(positional[1] ?? 0);
const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.png': 'image/png',
  '.css': 'text/css; charset=utf-8',
  '.webmanifest': 'application/manifest+json',
};

function gzipped(file) {
  try {
    return statSync(file + '.gz').isFile() ? file + '.gz' : null;
  } catch {
    return null;
  }
}

function answer(res, path, status, headers, bytes) {
  res.writeHead(status, headers);
  if (log) console.log(JSON.stringify({ path, status, bytes }));
}

const server = createServer((req, res) => {
  const path = decodeURIComponent(new URL(req.url, 'http://localhost').pathname);
  let file = normalize(join(root, path));
  if (file !== root && !file.startsWith(root + sep)) {
    res.writeHead(403).end();
    return;
  }
  try {
    if (statSync(file).isDirectory()) file = join(file, 'index.html');
    statSync(file);
    const headers = {
      'Content-Type': types[extname(file)] ?? 'application/octet-stream',
      'Cache-Control': maxAge === null ? 'no-cache' : `max-age=${maxAge}`,
      Vary: 'Accept-Encoding',
    };
    const compressed = /\bgzip\b/.test(req.headers['accept-encoding'] ?? '') ? gzipped(file) : null;
    if (compressed) headers['Content-Encoding'] = 'gzip';
    const sent = compressed ?? file;
    const stat = statSync(sent);
    headers.ETag = `"${stat.size.toString(36)}-${stat.mtimeMs.toString(36)}${compressed ? '-gz' : ''}"`;
    if (req.headers['if-none-match'] === headers.ETag) {
      answer(res, path, 304, headers, 0);
      res.end();
      return;
    }
    headers['Content-Length'] = stat.size;
    answer(res, path, 200, headers, stat.size);
    createReadStream(sent).pipe(res);
  } catch {
    answer(res, path, 404, {}, 0);
    res.end('not found\n');
  }
});

server.listen(port, '127.0.0.1', () => {
  console.log(`http://127.0.0.1:${server.address().port}/`);
});

// A static file server for the browser build, on 127.0.0.1 only. A file
// with a gzipped copy beside it (FILE.gz, made by the build) goes out
// compressed to a browser that takes gzip.
// Usage: node server.mjs DIR [PORT]; PORT 0 (the default) takes a free one.
// Prints "http://127.0.0.1:PORT/" once it listens.
import { createReadStream, statSync } from 'node:fs';
import { createServer } from 'node:http';
import { extname, join, normalize, resolve, sep } from 'node:path';

const root = resolve(process.argv[2] ?? '.');
const port = Number(process.argv[3] ?? 0);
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
      'Cache-Control': 'no-cache',
      Vary: 'Accept-Encoding',
    };
    const compressed = /\bgzip\b/.test(req.headers['accept-encoding'] ?? '') ? gzipped(file) : null;
    if (compressed) headers['Content-Encoding'] = 'gzip';
    const sent = compressed ?? file;
    headers['Content-Length'] = statSync(sent).size;
    res.writeHead(200, headers);
    createReadStream(sent).pipe(res);
  } catch {
    res.writeHead(404).end('not found\n');
  }
});

server.listen(port, '127.0.0.1', () => {
  console.log(`http://127.0.0.1:${server.address().port}/`);
});

// A static file server for the web edition's folder, on the loopback
// address only. Prints the address once it listens. Code and pictures go out
// compressed (brotli, else gzip) to a browser that takes it, as a web server
// set up for the site would send them.
//
//   node web/serve.mjs DIR [--port N]      N = 0 picks a free port
import { createServer } from 'node:http';
import { open, readdir, realpath } from 'node:fs/promises';
import { constants } from 'node:fs';
import { extname, join, normalize, resolve, sep } from 'node:path';
import { promisify } from 'node:util';
import { brotliCompress, constants as zlib, gzip } from 'node:zlib';

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
  '.png': 'image/png',
  '.pic': 'application/octet-stream',
  '.webmanifest': 'application/manifest+json',
  '.txt': 'text/plain; charset=utf-8',
};

const args = process.argv.slice(2);
let root = null;
let port = 8000;
for (let i = 0; i < args.length; ++i) {
  if (args[i] === '--port') port = Number(args[++i]);
  else if (root === null) root = args[i];
  else {
    console.error(`serve: unknown argument ${args[i]}`);
    process.exit(64);
  }
}
if (root === null || !Number.isInteger(port) || port < 0 || port > 65535) {
  console.error('usage: node web/serve.mjs DIR [--port N]');
  process.exit(64);
}
root = resolve(root);
const realRoot = await realpath(root).catch((e) => {
  console.error(`serve: cannot serve ${root}: ${e.message}`);
  process.exit(1);
});

// The file a request names, inside the folder even through links, or null.
async function fileOf(url) {
  let path;
  try {
    path = decodeURIComponent(new URL(url, 'http://localhost').pathname);
  } catch {
    return null;  // a malformed escape
  }
  if (path.includes('\0')) return null;
  const file = normalize(join(realRoot, path.endsWith('/') ? path + 'index.html' : path));
  const inside = (p) => p === realRoot || p.startsWith(realRoot + sep);
  if (!inside(file)) return null;
  const real = await realpath(file).catch(() => null);
  if (real === null) return file;  // not there: a 404 whatever the name
  return inside(real) ? real : null;
}

// Whole regular files only: a FIFO or a device must not hold the server up.
async function readRegular(file) {
  const handle = await open(file, constants.O_RDONLY | constants.O_NONBLOCK);
  try {
    if (!(await handle.stat()).isFile()) return null;
    return await handle.readFile();
  } finally {
    await handle.close();
  }
}

// Types worth compressing (PNG is compressed already), and what the browser
// takes, best first. Compressed once per file's contents: brotli's middle
// quality costs a tenth of its best for a tenth more bytes.
const COMPRESSIBLE = new Set(['.html', '.js', '.mjs', '.css', '.wasm', '.pic', '.webmanifest']);
const ENCODINGS = [
  ['br', promisify(brotliCompress), (size) => ({ params: { [zlib.BROTLI_PARAM_QUALITY]: 6, [zlib.BROTLI_PARAM_SIZE_HINT]: size } })],
  ['gzip', promisify(gzip), () => ({ level: 9 })],
];
const packed = new Map();  // "encoding file" -> { plain, body } of the file's last contents

function accepted(header, name) {
  return String(header || '').split(',').some((part) => {
    const [coding, ...params] = part.trim().split(';').map((x) => x.trim());
    const q = params.find((p) => p.startsWith('q='));
    return coding === name && !(q && Number(q.slice(2)) === 0);
  });
}

// The encoding and body to send: compressed when that helps and the browser
// takes it (its Accept-Encoding header is `takes`).
async function encoded(takes, file, body) {
  if (!COMPRESSIBLE.has(extname(file)) || body.length < 1024) return { encoding: null, body };
  for (const [name, compress, options] of ENCODINGS) {
    if (!accepted(takes, name)) continue;
    const id = `${name} ${file}`;
    let kept = packed.get(id);
    if (!kept?.plain.equals(body)) {
      kept = { plain: body, body: await compress(body, options(body.length)) };
      packed.set(id, kept);
    }
    return { encoding: name, body: kept.body };
  }
  return { encoding: null, body };
}

async function answer(request, response) {
  if (request.method !== 'GET' && request.method !== 'HEAD') {
    response.writeHead(405, { Allow: 'GET, HEAD' }).end();
    return;
  }
  const file = await fileOf(request.url);
  if (file === null) {
    response.writeHead(400, { 'Content-Type': 'text/plain' }).end('bad request\n');
    return;
  }
  const read = await readRegular(file).catch(() => null);
  if (read === null) {
    response.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found\n');
    return;
  }
  const { encoding, body } = await encoded(request.headers['accept-encoding'], file, read);
  const headers = {
    'Content-Type': TYPES[extname(file)] || 'application/octet-stream',
    'Content-Length': body.length,
    'Cache-Control': 'no-cache',
  };
  if (COMPRESSIBLE.has(extname(file))) headers.Vary = 'Accept-Encoding';
  if (encoding) headers['Content-Encoding'] = encoding;
  response.writeHead(200, headers);
  response.end(request.method === 'HEAD' ? undefined : body);
}

const server = createServer((request, response) => {
  answer(request, response).catch((e) => {
    console.error(`serve: ${request.url}: ${e.message}`);
    if (!response.headersSent) response.writeHead(500).end();
    else response.destroy();
  });
});
server.on('error', (e) => {
  const why = e.code === 'EADDRINUSE' ? 'the port is taken (--port N picks another, 0 any free one)' : e.message;
  console.error(`serve: cannot listen on 127.0.0.1:${port}: ${why}`);
  process.exit(1);
});
// The site's own files are compressed as soon as the server listens, so
// that the first visit does not wait for it; each as a request names it, so
// that only what would be served is read.
async function compressAhead() {
  const names = await readdir(realRoot).catch(() => []);
  for (const name of names) {
    const file = await fileOf(`/${encodeURIComponent(name)}`);
    const read = file && await readRegular(file).catch(() => null);
    if (read) await encoded('br', file, read).catch(() => {});
  }
}

server.listen(port, '127.0.0.1', () => {
  console.log(`http://127.0.0.1:${server.address().port}/`);
  compressAhead();
});
for (const signal of ['SIGINT', 'SIGTERM']) process.on(signal, () => server.close(() => process.exit(0)));

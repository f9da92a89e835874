// A static file server for the web edition's folder, on the loopback
// address only. Prints the address once it listens.
//
//   node web/serve.mjs DIR [--port N]      N = 0 picks a free port
import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
import { extname, join, normalize, resolve, sep } from 'node:path';

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
  '.png': 'image/png',
  '.pic': 'application/octet-stream',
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

const server = createServer(async (request, response) => {
  const path = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
  const file = normalize(join(root, path.endsWith('/') ? path + 'index.html' : path));
  if (file !== root && !file.startsWith(root + sep)) {
    response.writeHead(403).end();
    return;
  }
  try {
    const body = await readFile(file);
    response.writeHead(200, {
      'Content-Type': TYPES[extname(file)] || 'application/octet-stream',
      'Content-Length': body.length,
      'Cache-Control': 'no-cache',
    });
    response.end(request.method === 'HEAD' ? undefined : body);
  } catch {
    response.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found\n');
  }
});
server.on('error', (e) => {
  const why = e.code === 'EADDRINUSE' ? 'the port is taken (--port N picks another, 0 any free one)' : e.message;
  console.error(`serve: cannot listen on 127.0.0.1:${port}: ${why}`);
  process.exit(1);
});
server.listen(port, '127.0.0.1', () => {
  console.log(`http://127.0.0.1:${server.address().port}/`);
});
for (const signal of ['SIGINT', 'SIGTERM']) process.on(signal, () => server.close(() => process.exit(0)));

// The local server answers any request without dying and serves nothing
// from outside its folder, links included.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { request } from 'node:http';
import { execFileSync } from 'node:child_process';
import { mkdirSync, rmSync, symlinkSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { brotliDecompressSync, gunzipSync } from 'node:zlib';
import { patient, scratchDir, startServer } from './harness.mjs';

// A raw request: the path goes out exactly as written, unnormalised; the
// body comes back as sent, not decoded.
function get(base, path, method = 'GET', headers = {}) {
  const { hostname, port } = new URL(base);
  return new Promise((ok, fail) => {
    const req = request({ hostname, port, path, method, headers, timeout: patient(10000) }, (res) => {
      const parts = [];
      res.on('data', (d) => parts.push(d));
      res.on('end', () => {
        const raw = Buffer.concat(parts);
        ok({ status: res.statusCode, type: res.headers['content-type'], headers: res.headers, raw, body: raw.toString() });
      });
    });
    req.on('timeout', () => req.destroy(new Error(`no answer to ${path}`)));
    req.on('error', fail);
    req.end();
  });
}

test('the server answers every request and stays in its folder', async () => {
  const outside = scratchDir('outside');
  writeFileSync(join(outside, 'secret.txt'), 'secret\n');
  const root = scratchDir('served');
  writeFileSync(join(root, 'index.html'), '<p>page</p>\n');
  mkdirSync(join(root, 'sub'));
  writeFileSync(join(root, 'sub', 'a.js'), 'ok\n');
  symlinkSync(join(outside, 'secret.txt'), join(root, 'link.txt'));
  symlinkSync(outside, join(root, 'away'));
  symlinkSync(join(root, 'sub', 'a.js'), join(root, 'inside.js'));
  execFileSync('mkfifo', [join(root, 'fifo.pic')]);
  const server = await startServer(root);
  try {
    const cases = [
      ['/', 200, '<p>page</p>\n'],
      ['/sub/a.js', 200, 'ok\n'],
      ['/inside.js', 200, 'ok\n'],
      ['/%E0%A4%A', 400],
      ['/%00', 400],
      ['/../../../../etc/passwd', 404],  // dot segments end at the folder
      ['/%2e%2e/%2e%2e/etc/passwd', 404],
      ['/sub/..%2f..%2f..%2fetc%2fpasswd', 400],
      ['/link.txt', 400],
      ['/away/secret.txt', 400],
      ['/fifo.pic', 404],
      ['/sub', 404],
      ['/missing.js', 404],
    ];
    for (const [path, status, body] of cases) {
      const got = await get(server.url, path);
      assert.equal(got.status, status, path);
      if (body !== undefined) assert.equal(got.body, body, path);
      assert.ok(!got.body.includes('secret'), path);
    }
    assert.equal((await get(server.url, '/', 'POST')).status, 405);
    assert.equal((await get(server.url, '/')).status, 200, 'still answering after all that');
  } finally {
    server.stop();
  }
});

// What each file of the site is served as: the browser refuses a service
// worker, a module or a wasm stream of another type, and reads a manifest
// only as one.
test('the server names the type of each file of the site', async () => {
  const root = scratchDir('types');
  const TYPES = [
    ['index.html', 'text/html; charset=utf-8'],
    ['sw.js', 'text/javascript; charset=utf-8'],
    ['offline.mjs', 'text/javascript; charset=utf-8'],
    ['style.css', 'text/css; charset=utf-8'],
    ['tarvolk.wasm', 'application/wasm'],
    ['manifest.webmanifest', 'application/manifest+json'],
    ['icon-192.png', 'image/png'],
    ['tarvolk.pic', 'application/octet-stream'],
  ];
  for (const [name] of TYPES) writeFileSync(join(root, name), 'x');
  const server = await startServer(root);
  try {
    for (const [name, type] of TYPES) assert.equal((await get(server.url, `/${name}`)).type, type, name);
  } finally {
    server.stop();
    rmSync(root, { recursive: true, force: true });
  }
});

// Code and pictures go out compressed to a browser that takes it, decoding to
// the file as it stands now; what is compressed already, or is small, goes out
// as it is.
test('the server compresses what the browser accepts, and only that', async () => {
  const root = scratchDir('compressed');
  // Bytes that compress, though not to nothing: a picture-like run.
  const file = (seed) => Buffer.from(Array.from({ length: 65536 }, (_, i) => (i * seed + (i >> 7)) & 0xff));
  writeFileSync(join(root, 'tarvolk.pic'), file(3));
  writeFileSync(join(root, 'icon.png'), file(3));
  writeFileSync(join(root, 'small.js'), 'ok\n');
  const server = await startServer(root);
  const DECODE = { br: brotliDecompressSync, gzip: gunzipSync, none: (b) => b };
  const CASES = [
    ['/tarvolk.pic', 'gzip, deflate, br', 'br'],
    ['/tarvolk.pic', 'gzip', 'gzip'],
    ['/tarvolk.pic', 'br;q=0, gzip;q=0.5', 'gzip'],
    ['/tarvolk.pic', 'identity', 'none'],
    ['/tarvolk.pic', undefined, 'none'],
    ['/icon.png', 'gzip, br', 'none'],
    ['/small.js', 'gzip, br', 'none'],
  ];
  try {
    for (const contents of [file(3), file(5)]) {
      // The same size again: the new contents must go out, not the old ones compressed.
      writeFileSync(join(root, 'tarvolk.pic'), contents);
      for (const [path, accept, want] of CASES) {
        const got = await get(server.url, path, 'GET', accept === undefined ? {} : { 'Accept-Encoding': accept });
        const what = `${path} for ${accept}`;
        assert.equal(got.status, 200, what);
        assert.equal(got.headers['content-encoding'] ?? 'none', want, what);
        assert.equal(Number(got.headers['content-length']), got.raw.length, what);
        const plain = path === '/small.js' ? Buffer.from('ok\n') : path === '/icon.png' ? file(3) : contents;
        assert.ok(DECODE[want](got.raw).equals(plain), `${what}: the body is not the file`);
        if (want !== 'none') assert.ok(got.raw.length < plain.length / 2, `${what}: ${got.raw.length} bytes`);
      }
      const head = await get(server.url, '/tarvolk.pic', 'HEAD', { 'Accept-Encoding': 'br' });
      assert.equal(head.headers['content-encoding'], 'br');
      assert.equal(head.raw.length, 0);
    }
  } finally {
    server.stop();
    rmSync(root, { recursive: true, force: true });
  }
});

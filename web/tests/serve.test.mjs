// The local server answers any request without dying and serves nothing
// from outside its folder, links included.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { request } from 'node:http';
import { execFileSync } from 'node:child_process';
import { mkdirSync, rmSync, symlinkSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { patient, scratchDir, startServer } from './harness.mjs';

// A raw request: the path goes out exactly as written, unnormalised.
function get(base, path, method = 'GET') {
  const { hostname, port } = new URL(base);
  return new Promise((ok, fail) => {
    const req = request({ hostname, port, path, method, timeout: patient(10000) }, (res) => {
      const parts = [];
      res.on('data', (d) => parts.push(d));
      res.on('end', () => ok({ status: res.statusCode, type: res.headers['content-type'], body: Buffer.concat(parts).toString() }));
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

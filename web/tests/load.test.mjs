// The page's loading: the title shows from the head of the pictures while the
// rest is still on its way, a level waits for the rest, and a rest that comes
// cut, short or not at all ends in the game's own message, never a hang.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { createServer } from 'node:http';
import { readFileSync } from 'node:fs';
import { extname, join } from 'node:path';
import { PICTURE_BYTES, SITE, newPage, patient, waitForScreen } from './harness.mjs';
import { SEED, env, freshBrowser, playerColour, setUp } from './game.mjs';

setUp();

const HEAD = 3 * PICTURE_BYTES;
const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.wasm': 'application/wasm' };

// The site, with the whole pictures file answered by pictures(response,
// bytes) and the head by head(response, bytes).
async function siteServer({ pictures, head = null }) {
  const server = createServer((request, response) => {
    const path = new URL(request.url, 'http://localhost').pathname;
    const name = path === '/' ? 'index.html' : path.slice(1);
    let body = null;
    try {
      if (!name.includes('..')) body = readFileSync(join(SITE, name));
    } catch { /* not there */ }
    if (body === null) return response.writeHead(404).end();
    if (name === 'tarvolk.pic') return pictures(response, body);
    if (name === 'tarvolk-head.pic' && head) return head(response, body);
    response.writeHead(200, { 'Content-Type': TYPES[extname(name)] || 'application/octet-stream' }).end(body);
  });
  await new Promise((ok) => server.listen(0, '127.0.0.1', ok));
  return {
    url: `http://127.0.0.1:${server.address().port}/`,
    stop() {
      server.closeAllConnections();
      server.close();
    },
  };
}

const picturesHeaders = (length) => ({ 'Content-Type': 'application/octet-stream', 'Content-Length': length });

// A page of the game on that server, past any service worker, so that every
// file comes from it.
async function gameOn(browser, server) {
  const page = await newPage(browser);
  page.errors = [];
  page.on('pageerror', (e) => page.errors.push(e.message));
  await page.setBypassServiceWorker(true);
  await page.goto(`${server.url}?seed=${SEED}`);
  return page;
}

// Space, again while it is dropped (the fade-in and the title's start drop
// keys), until done() holds in the page.
async function pressUntil(page, done) {
  for (let tries = 0; ; ++tries) {
    await page.keyboard.press('Space');
    try {
      await page.waitForFunction(done, { polling: 40, timeout: patient(3000) });
      return;
    } catch (e) {
      if (tries === 5) throw e;
    }
  }
}

test('the title shows before the rest of the pictures has come; level 1 waits for the rest', async () => {
  let release;
  const released = new Promise((ok) => { release = ok; });
  let asked = 0;
  const server = await siteServer({
    pictures: (response, body) => {
      ++asked;
      released.then(() => response.writeHead(200, picturesHeaders(body.length)).end(body));
    },
  });
  const browser = await freshBrowser();
  try {
    const page = await gameOn(browser, server);
    await waitForScreen(page, env.screens.title.rgba);
    // Space on the title begins level 1, which needs the rest: it waits,
    // with the loading sign up.
    await pressUntil(page, () => !document.getElementById('loading').hidden);
    assert.ok(asked >= 1, 'the rest was never asked for');
    release();
    await page.waitForFunction(() => document.title.startsWith('Tarvolk: level '), { polling: 40 });
    assert.equal(await page.$eval('#loading', (e) => e.hidden), true, 'the loading sign stays up');
    // Its own picture's palette, not the key-filled picture of a file of three.
    await page.waitForFunction(([r, g, b]) => {
      const d = Module.tarvolkHost.screenPixels();
      for (let i = 12 * 320 * 4; i < d.length; i += 4) if (d[i] === r && d[i + 1] === g && d[i + 2] === b) return true;
      return false;
    }, { polling: 40 }, playerColour());
    assert.deepEqual(page.errors, []);
  } finally {
    release();
    await browser.close();
    server.stop();
  }
});

test('without the head the whole pictures file comes first and the title shows from it', async () => {
  const server = await siteServer({
    head: (response) => response.writeHead(404).end(),
    pictures: (response, body) => response.writeHead(200, picturesHeaders(body.length)).end(body),
  });
  const browser = await freshBrowser();
  try {
    const page = await gameOn(browser, server);
    await waitForScreen(page, env.screens.title.rgba);
    assert.deepEqual(page.errors, []);
  } finally {
    await browser.close();
    server.stop();
  }
});

// The rest of the pictures as it may come wrong, and what the message line
// then says.
const DAMAGED = [
  {
    name: 'cut after the head',
    serve: (response, body) => {
      response.writeHead(200, picturesHeaders(body.length));
      response.write(body.subarray(0, HEAD), () => response.destroy());
    },
    says: /the pictures did not arrive whole \(.+\)/,
  },
  {
    name: 'short on the server',
    serve: (response, body) => response.writeHead(200, picturesHeaders(HEAD + 1000)).end(body.subarray(0, HEAD + 1000)),
    says: /it came as 195304 bytes, not a whole number of pictures of 64768 bytes/,
  },
  {
    name: 'missing',
    serve: (response) => response.writeHead(404).end(),
    says: /the server answered 404/,
  },
];

for (const damaged of DAMAGED) {
  test(`the rest of the pictures ${damaged.name}: the title shows, then the game says it cannot open its pictures`, async () => {
    const server = await siteServer({ pictures: damaged.serve });
    const browser = await freshBrowser();
    try {
      const page = await gameOn(browser, server);
      await waitForScreen(page, env.screens.title.rgba);
      await page.waitForFunction((says) => new RegExp(says).test(document.getElementById('message').textContent),
                                 { polling: 40 }, damaged.says.source);
      await pressUntil(page, () => document.body.dataset.ended !== undefined);
      await page.waitForSelector('#again:not([hidden])');
      assert.equal(await page.evaluate(() => document.body.dataset.ended), '2');
      assert.match(await page.$eval('#console', (e) => e.textContent), /^tarvolk: Can't open pictures file$/m);
      assert.deepEqual(page.errors, []);
    } finally {
      await browser.close();
      server.stop();
    }
  });
}

// Installed and offline: after one visit the game starts and plays with the
// network gone, from the build the service worker keeps; a rebuilt site is
// played at the next load and replaces the kept build, and a broken one
// never does.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { execFileSync } from 'node:child_process';
import { cpSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:net';
import { join } from 'node:path';
import {
  PICTURE_BYTES, SITE, launch, newPage, patient, scratchDir, simulate, sleep, startServer, waitForScreen, waitForScreens,
} from './harness.mjs';
import { SEED, env, player, playerOnceMoved, profile, setUp, toLevel } from './game.mjs';
import { circle } from './images.mjs';
import { writeRgbaPng } from './png.mjs';

setUp();

const STAMP = new URL('../sw-stamp.mjs', import.meta.url).pathname;

// A page that keeps what it asked for and how each answer came, and a
// DevTools session that follows the service worker's versions.
async function watchedPage(browser) {
  const page = await newPage(browser);
  page.answers = [];
  page.errors = [];
  page.on('response', (r) => page.answers.push({ url: r.url(), status: r.status(), worker: r.fromServiceWorker() }));
  page.on('pageerror', (e) => page.errors.push(e.message));
  page.devtools = await page.createCDPSession();
  page.versions = new Map();
  page.devtools.on('ServiceWorker.workerVersionUpdated', ({ versions }) => {
    for (const v of versions) page.versions.set(v.versionId, v.status);
  });
  await page.devtools.send('ServiceWorker.enable');
  return page;
}

// Waits for a worker version not among those seen before to settle: its
// status, 'activated' or 'redundant' (its install failed).
async function nextWorker(page, seen) {
  const end = Date.now() + patient(30000);
  for (;;) {
    for (const [id, status] of page.versions) {
      if (!seen.has(id) && (status === 'activated' || status === 'redundant')) return status;
    }
    if (Date.now() > end) throw new Error(`no new service worker settled: ${JSON.stringify([...page.versions])}`);
    await new Promise((r) => setTimeout(r, 40));
  }
}

const keptCaches = (page) => page.evaluate(() => caches.keys());
const buildOf = (site) => /^const BUILD = '([0-9a-f]+)';$/m.exec(readFileSync(join(site, 'sw.js'), 'utf8'))[1];

// The network gone: the browser offline and the server stopped.
async function goOffline(page, server) {
  server.stop();
  await page.setOfflineMode(true);
}

test('installable, and after one visit the game starts and plays offline', async () => {
  const server = await startServer(SITE);
  const browser = await launch(profile('offline'));
  try {
    const page = await watchedPage(browser);
    await page.goto(`${server.url}?seed=${SEED}`);
    await waitForScreens(page, [env.screens.title.rgba, env.screens.help.rgba]);
    await page.evaluate(() => navigator.serviceWorker.ready);
    const { installabilityErrors } = await page.devtools.send('Page.getInstallabilityErrors');
    assert.deepEqual(installabilityErrors, [], 'the browser would install it');
    assert.deepEqual(await keptCaches(page), [`tarvolk ${server.url} ${buildOf(SITE)}`]);

    await goOffline(page, server);
    page.answers = [];
    await page.reload();
    await toLevel(page);
    const start = await player(page);
    await page.keyboard.press('ArrowDown');
    const moved = await playerOnceMoved(page, (at) => at.y > start.y + 8);
    assert.ok(moved.y > start.y + 8, `the player did not move: ${JSON.stringify(moved)}`);
    const files = ['', 'page.js', 'tarvolk.js', 'tarvolk.wasm', 'tarvolk-head.pic', 'tarvolk.pic'].map((f) => server.url + f);
    for (const file of files) {
      const answer = page.answers.find((a) => a.url.split('?')[0] === file);
      assert.ok(answer && answer.status === 200 && answer.worker, `${file}: ${JSON.stringify(answer)}`);
    }
    assert.deepEqual(page.errors, []);
  } finally {
    await browser.close();
    server.stop();
  }
});

// The server replaced by one that takes connections on its port and never
// answers: a network that hangs rather than fails.
async function hangServer(server) {
  await server.kill();
  const port = Number(new URL(server.url).port);
  const sockets = new Set();
  const hanging = createServer((socket) => {
    sockets.add(socket);
    socket.on('error', () => {});
  });
  const end = Date.now() + patient(10000);
  for (;;) {
    const error = await new Promise((resolve) => {
      hanging.once('error', resolve);
      hanging.listen(port, '127.0.0.1', () => resolve(null));
    });
    if (!error) break;
    if (error.code !== 'EADDRINUSE' || Date.now() > end) throw error;
    await sleep(50);
  }
  return {
    stop() {
      for (const socket of sockets) socket.destroy();
      hanging.close();
    },
    requests: () => sockets.size,
  };
}

test('on a connection that hangs, the kept copy starts the game after a few seconds, and packs, all of one build', async () => {
  const server = await startServer(SITE);
  const browser = await launch(profile('hanging'));
  let hanging = null;
  try {
    const page = await watchedPage(browser);
    await page.goto(`${server.url}?seed=${SEED}`);
    await waitForScreen(page, env.screens.title.rgba);
    await page.evaluate(() => navigator.serviceWorker.ready);
    hanging = await hangServer(server);
    page.answers = [];
    await page.reload();
    await waitForScreens(page, [env.screens.title.rgba, env.screens.help.rgba], { timeout: 30000 });
    assert.ok(hanging.requests() > 0, 'the page asked the hanging server first');
    const files = ['', 'page.js', 'tarvolk.js', 'tarvolk.wasm', 'tarvolk-head.pic'].map((f) => server.url + f);
    for (const file of files) {
      const answer = page.answers.find((a) => a.url.split('?')[0] === file);
      assert.ok(answer && answer.status === 200 && answer.worker, `${file}: ${JSON.stringify(answer)}`);
    }
    // The packer's worker and its code come from the same kept build.
    const image = join(profile('hanging-image'), 'round.png');
    const drawing = circle(320, 240, 60);
    writeRgbaPng(image, drawing.rgba, drawing.width, drawing.height);
    const input = await page.$('#pictures');
    await Promise.all([page.waitForNavigation({ timeout: patient(60000) }), input.uploadFile(image)]);
    await page.waitForFunction(() => window.Module && Module.tarvolkHost && Module.tarvolkHost.running,
                               { timeout: patient(30000) });
    const stored = await page.evaluate(() => Module.FS.readFile('/tarvolk/tarvolk.pic').length);
    assert.equal(stored, 4 * PICTURE_BYTES, 'three screens and the packed image');
    assert.deepEqual(page.errors, []);
  } finally {
    await browser.close();
    if (hanging) hanging.stop();
    server.stop();
  }
});

// The served folder rebuilt in place: the site as built, changed, stamped
// again; then spoilt, for a broken rebuild.
function rebuild(site, change, spoil = () => {}) {
  rmSync(site, { recursive: true, force: true });
  cpSync(SITE, site, { recursive: true });
  change(site);
  execFileSync(process.execPath, [STAMP, join(site, 'sw.js'), site], { stdio: 'ignore' });
  spoil(site);
}

// Another build: the pictures of the title and of the first level swapped,
// the head of the set made again as scripts/build-web makes it.
function swapPictures(site) {
  const file = join(site, 'tarvolk.pic');
  const all = readFileSync(file);
  const picture = (k) => all.subarray(k * PICTURE_BYTES, (k + 1) * PICTURE_BYTES);
  const swapped = Buffer.concat([picture(5), picture(1), picture(2), picture(3), picture(4), picture(0),
                                 all.subarray(6 * PICTURE_BYTES)]);
  writeFileSync(file, swapped);
  writeFileSync(join(site, 'tarvolk-head.pic'), swapped.subarray(0, 3 * PICTURE_BYTES));
}
const touchPage = (site) => writeFileSync(join(site, 'page.js'), readFileSync(join(site, 'page.js'), 'utf8') + '\n');

// Rebuilds the worker must not keep: what it would fetch is not the build it
// was stamped with.
const BROKEN = [
  { name: 'a file missing (an error answer)', spoil: (site) => rmSync(join(site, 'icons', 'icon-512.png')) },
  { name: 'a file changed after the stamp', spoil: (site) => writeFileSync(join(site, 'style.css'), 'body {}\n') },
];

test('a rebuilt site is played at the next load and kept; a broken one is never kept', async () => {
  const site = scratchDir('rebuilt');
  rebuild(site, () => {});
  const server = await startServer(site);
  const browser = await launch(profile('rebuilt'));
  try {
    const page = await watchedPage(browser);
    await page.goto(`${server.url}?seed=${SEED}`);
    await page.evaluate(() => navigator.serviceWorker.ready);
    const first = `tarvolk ${server.url} ${buildOf(site)}`;
    assert.deepEqual(await keptCaches(page), [first]);

    for (const broken of BROKEN) {
      rebuild(site, touchPage, broken.spoil);
      const seen = new Set(page.versions.keys());
      await page.reload();
      assert.equal(await nextWorker(page, seen), 'redundant', `${broken.name}: its worker was installed`);
      assert.deepEqual(await keptCaches(page), [first], `${broken.name}: the kept build changed`);
    }

    rebuild(site, swapPictures);
    const rebuilt = simulate({ pictures: join(site, 'tarvolk.pic'), seed: SEED, shots: { title: 1500 } });
    const seen = new Set(page.versions.keys());
    await page.reload();
    await waitForScreen(page, rebuilt.title.rgba);
    assert.equal(await nextWorker(page, seen), 'activated');
    assert.deepEqual(await keptCaches(page), [`tarvolk ${server.url} ${buildOf(site)}`], 'the old build is gone');

    await goOffline(page, server);
    await page.reload();
    await waitForScreen(page, rebuilt.title.rgba);
    assert.deepEqual(page.errors, []);
  } finally {
    await browser.close();
    server.stop();
    rmSync(site, { recursive: true, force: true });
  }
});

// Replays in the page: every game recorded and the last ones kept, one
// downloaded plays in tarvolk-sim to the same end and back in the page; one
// recorded by tarvolk-sim plays in the page; bad replays and other sites are
// refused; watching never touches the player's table.
import assert from 'node:assert/strict';
import { KnownDevices } from 'puppeteer-core';
import { test } from 'node:test';
import { spawnSync } from 'node:child_process';
import { copyFileSync, cpSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { SIM, SITE, newPage, openGame, patient, startServer, waitForScreens, within } from './harness.mjs';
import {
  PICTURES, SEED, env, firstEntry, freshBrowser, profile, scoreACapture, setUp, storedTable, tableOnceStored, toLevel,
  toScores,
} from './game.mjs';

setUp();

// Runs tarvolk-sim in a folder holding the site's pictures; its report.
function sim(dir, args) {
  copyFileSync(PICTURES, join(dir, 'tarvolk.pic'));
  const run = spawnSync(SIM, [...args, '--report', 'report.json'], { cwd: dir, encoding: 'utf8' });
  return { status: run.status, stderr: run.stderr, report: JSON.parse(readFileSync(join(dir, 'report.json'), 'utf8')) };
}

// The game of the page as the replays hear it: its last level, score, lives.
const lastHeard = (page) => page.evaluate(() => Module.tarvolkReplays.current().last);

// The page's game (or replay) has ended: its status.
async function ended(page, timeout = 60000) {
  const h = await page.waitForFunction(() => document.body.dataset.ended, { timeout: patient(timeout), polling: 50 });
  return Number(await h.jsonValue());
}

// Downloads go to dir; resolves to a wait for the name of the next one,
// once it is saved.
async function downloadsTo(page, browser, dir) {
  const cdp = await page.browser().target().createCDPSession();
  await cdp.send('Browser.setDownloadBehavior',
                 { behavior: 'allow', downloadPath: dir, browserContextId: browser.id, eventsEnabled: true });
  const named = new Promise((ok) => cdp.on('Browser.downloadWillBegin', (e) => ok(e.suggestedFilename)));
  const saved = new Promise((ok) => cdp.on('Browser.downloadProgress', (e) => e.state === 'completed' && ok()));
  return () => within(Promise.all([named, saved]), patient(20000), 'no download').then(([name]) => name);
}

async function openList(page) {
  await page.click('#replays-button');
  await page.waitForSelector('#replays[open] #replays-list li button', { timeout: patient(10000) });
  return page.$$eval('#replays-list li span', (spans) => spans.map((s) => s.textContent));
}

async function clickInFirstItem(page, label) {
  const buttons = await page.$$('#replays-list li:first-child button');
  for (const b of buttons) if ((await b.evaluate((e) => e.textContent)) === label) return b.click();
  throw new Error(`no ${label} button`);
}

test('a game played in the page is kept, plays in tarvolk-sim to the same end, and back in the page', async () => {
  const dir = profile('round');
  const browser = await freshBrowser();
  try {
    const page = await openGame(browser, env.server.url, `?seed=${SEED}`);
    await toLevel(page);
    await scoreACapture(page);
    await page.keyboard.press('Escape');
    await toScores(page);
    await page.keyboard.type('Rec');
    await page.keyboard.press('Enter');
    const table = await tableOnceStored(page);
    assert.equal(firstEntry(table).name, 'Rec');
    await page.keyboard.press('Escape');  // leaves Tarvolk
    const status = await ended(page);
    const last = await lastHeard(page);
    assert.ok(last && last.score > 0, JSON.stringify(last));

    const items = await openList(page);
    assert.equal(items.length, 1);
    assert.match(items[0], new RegExp(`^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d: level 1, score ${last.score}`));
    const downloaded = await downloadsTo(page, browser, dir);
    await clickInFirstItem(page, 'Download');
    const name = await downloaded();
    assert.match(name, /^tarvolk-\d{12}\.tvr$/);

    const played = sim(dir, ['--replay', name]);
    assert.equal(played.status, status, played.stderr);
    assert.deepEqual({ level: played.report.level, score: played.report.score, lives: played.report.lives }, last);

    // Watched in the page: the same end, and the player's table as it was.
    await Promise.all([page.waitForNavigation(), clickInFirstItem(page, 'Watch')]);
    assert.match(page.url(), /[?&]watch=\d+/);
    await page.waitForFunction(() => document.title.startsWith('Tarvolk: replay '), { timeout: patient(15000) });
    assert.equal(await page.$eval('#replay-bar', (b) => b.hidden), false);
    assert.equal(await ended(page), status);
    assert.deepEqual(await lastHeard(page), last);
    assert.match(await page.$eval('#replay-state', (s) => s.textContent), /^The replay of tarvolk-\d{12}\.tvr is over\.$/);
    assert.deepEqual(await storedTable(page), table, 'watching changed the stored table');
    assert.deepEqual(await page.evaluate(() => Array.from(Module.FS.readFile('/tarvolk/tarvolk.dat'))), table);
    // The page offers a game of one's own.
    assert.equal(await page.$eval('#again', (b) => b.textContent), 'Play');
    await Promise.all([page.waitForNavigation(), page.click('#again')]);
    assert.doesNotMatch(page.url(), /watch=/);
  } finally {
    await browser.close();
  }
});

test('a replay recorded by tarvolk-sim --bot plays from ?replay= to the same end, steered by buttons and keys', async () => {
  const site = profile('site');
  cpSync(SITE, site, { recursive: true });
  const made = sim(site, ['--bot', '--seed', '7', '--record', 'bot.tvr', '--limit', '100000']);
  assert.equal(made.status, 124, made.stderr);
  assert.ok(made.report.levels_cleared >= 1, 'the bot cleared no level: nothing to run ahead to');
  const played = sim(profile('sim'), ['--replay', join(site, 'bot.tvr')]);
  const server = await startServer(site);
  const browser = await freshBrowser();
  try {
    const page = await openGame(browser, server.url, '?replay=bot.tvr');
    await page.waitForFunction(() => document.title.startsWith('Tarvolk: replay '), { timeout: patient(15000) });
    assert.match(await page.$eval('#replay-state', (s) => s.textContent), /^Replay of bot\.tvr: \d+:\d\d of \d+:\d\d \(\d+%\), 1x/);
    await page.click('#replay-pause');
    await page.waitForFunction(() => /^Tarvolk: replay paused at /.test(document.title), { timeout: patient(5000) });
    assert.equal(await page.$eval('#replay-pause', (b) => b.getAttribute('aria-pressed')), 'true');
    await page.click('#replay-pause');
    await page.waitForFunction(() => !/paused/.test(document.title), { timeout: patient(5000) });
    for (let i = 0; i < 3; ++i) await page.click('#replay-bar [data-code="Equal"]');
    await page.waitForFunction(() => /, 8x/.test(document.title), { timeout: patient(5000) });
    await page.click('#replay-bar [data-code="Minus"]');
    await page.waitForFunction(() => /, 4x/.test(document.title), { timeout: patient(5000) });
    // The keyboard steers it as in the window (the click gave the picture the focus).
    await page.keyboard.press('Minus');
    await page.waitForFunction(() => /, 2x/.test(document.title), { timeout: patient(5000) });
    await page.keyboard.press('Equal');
    await page.waitForFunction(() => /, 4x/.test(document.title), { timeout: patient(5000) });
    await page.waitForFunction(() => /, level 1, /.test(document.title), { timeout: patient(20000) });
    await page.click('#replay-bar [data-code="ArrowRight"]');
    await page.waitForFunction(() => /, level 2, /.test(document.title), { timeout: patient(20000) });
    assert.match(await page.title(), /^Tarvolk: replay \d+:\d\d of \d+:\d\d \(\d+%\), 4x, level 2, /);
    assert.equal(await ended(page, 120000), 0);
    const last = await lastHeard(page);
    assert.deepEqual(last, { level: played.report.level, score: played.report.score, lives: played.report.lives });
    assert.deepEqual(await storedTable(page), null, 'watching stored a table');
  } finally {
    await browser.close();
    server.stop();
  }
});

// A replay cut short, of another version, or no replay at all: the page says
// what tarvolk-sim says, and starts nothing of the player's.
const BAD_REPLAYS = [
  { name: 'noise.tvr', make: () => Buffer.from('this is no replay at all, only words') },
  {
    name: 'newer.tvr',
    make: (good) => {
      const b = Buffer.from(good);
      b.writeUInt16LE(b.readUInt16LE(8) + 1, 8);
      return b;
    },
  },
  { name: 'cut.tvr', make: (good) => good.subarray(0, 20) },
];

test('a damaged replay or one of another version is refused in the page as in tarvolk-sim', async () => {
  const dir = profile('bad');
  assert.equal(sim(dir, ['--seed', '1', '--record', 'good.tvr', '--limit', '3000']).status, 124);
  const good = readFileSync(join(dir, 'good.tvr'));
  const browser = await freshBrowser();
  try {
    const page = await openGame(browser, env.server.url, `?seed=${SEED}`);
    await waitForScreens(page, [env.screens.title.rgba, env.screens.help.rgba]);
    const table = Buffer.alloc(160);
    table.writeInt32LE(777, 0);
    table.write('Mine', 6, 'latin1');
    await page.evaluate((bytes) => {
      Module.FS.writeFile('/tarvolk/tarvolk.dat', new Uint8Array(bytes));
      return Module.tarvolkHost.flushFiles();
    }, Array.from(table));
    for (const bad of BAD_REPLAYS) {
      writeFileSync(join(dir, bad.name), bad.make(good));
      const native = sim(dir, ['--replay', bad.name]);
      assert.equal(native.status, 65);
      const why = native.stderr.trim().split(`${bad.name}: `)[1];
      assert.ok(why, native.stderr);

      await page.click('#replays-button');
      const input = await page.waitForSelector('#replay-file');
      await Promise.all([page.waitForNavigation(), input.uploadFile(join(dir, bad.name))]);
      assert.equal(await ended(page), 65);
      assert.equal(await page.$eval('#message', (m) => m.textContent),
                   `tarvolk: cannot play the replay: ${bad.name}: ${why}`);
      assert.match(await page.$eval('#replay-state', (s) => s.textContent), /could not be played/);
      assert.deepEqual(await storedTable(page), Array.from(table), bad.name);
      await Promise.all([page.waitForNavigation(), page.click('#again')]);
      await waitForScreens(page, [env.screens.title.rgba, env.screens.help.rgba]);
    }
  } finally {
    await browser.close();
  }
});

// What ?replay= refuses: the page says why and plays a game of its own,
// recorded, having asked nothing of another site.
const REFUSED = [
  {
    address: 'http://example.com/x.tvr',
    says: /^tarvolk: \?replay= plays replays of this site only, not of http:\/\/example\.com; a new game starts instead\.$/,
  },
  { address: 'missing.tvr', says: /^tarvolk: the replay missing\.tvr could not be fetched \(404\); a new game starts instead\.$/ },
];

for (const refused of REFUSED) {
  test(`?replay=${refused.address} is refused, and the page says so and plays`, async () => {
    const browser = await freshBrowser();
    try {
      const page = await openGame(browser, env.server.url, `?seed=${SEED}&replay=${encodeURIComponent(refused.address)}`);
      await waitForScreens(page, [env.screens.title.rgba, env.screens.help.rgba]);
      assert.match(await page.$eval('#message', (m) => m.textContent), refused.says);
      assert.deepEqual(page.requests.filter((u) => new URL(u).origin !== new URL(env.server.url).origin), []);
      assert.equal(await page.evaluate(() => Module.tarvolkReplays.current().recording), true);
      assert.equal(await page.$eval('#replay-bar', (b) => b.hidden), true);
    } finally {
      await browser.close();
    }
  });
}

// This load's game kept (its recording has begun).
async function keptNow(page) {
  await page.waitForFunction(() => Module.tarvolkReplays && Module.tarvolkHost.running, { timeout: patient(15000) });
  await page.waitForFunction(async () => {
    await Module.tarvolkReplays.keep();
    return (await Module.tarvolkReplays.list()).some((r) => r.playing);
  }, { timeout: patient(15000), polling: 100 });
}

// The ids of the replays' own database.
async function keptIds(page) {
  return page.evaluate(() => new Promise((ok) => {
    const open = indexedDB.open('tarvolk-replays');
    open.onsuccess = () => {
      const keys = open.result.transaction('replays').objectStore('replays').getAllKeys();
      keys.onsuccess = () => ok(keys.result);
    };
  }));
}

test('the last five games are kept, and a replay that cannot be kept loses neither the game nor the table', async () => {
  const browser = await freshBrowser();
  try {
    let page = await openGame(browser, env.server.url, `?seed=${SEED}`);
    await keptNow(page);
    const first = await keptIds(page);
    assert.equal(first.length, 1);
    // Four more loads: five kept; a fifth: the oldest goes.
    for (let i = 0; i < 5; ++i) {
      await page.reload();
      await keptNow(page);
    }
    const ids = await keptIds(page);
    assert.equal(ids.length, 5);
    assert.ok(!ids.includes(first[0]), 'the oldest was kept');
    await page.close();

    // The storage refuses every replay: the game plays, the table is stored,
    // the page says the replay was not kept.
    page = await openGame(browser, env.server.url, `?seed=${SEED}`, (p) => p.evaluateOnNewDocument(() => {
      const put = IDBObjectStore.prototype.put;
      IDBObjectStore.prototype.put = function (...args) {
        if (this.name === 'replays') throw new DOMException('full for the test', 'QuotaExceededError');
        return put.apply(this, args);
      };
    }));
    await toLevel(page);
    await scoreACapture(page);
    await page.keyboard.press('Escape');
    await toScores(page);
    await page.keyboard.type('Kept');
    await page.keyboard.press('Enter');
    const table = await tableOnceStored(page);
    assert.equal(firstEntry(table).name, 'Kept');
    assert.match(await page.$eval('#console', (c) => c.textContent + '') + await page.$eval('#message', (m) => m.textContent),
                 /replay could not be kept in the browser/);
    assert.deepEqual(await keptIds(page), ids);
  } finally {
    await browser.close();
  }
});

// A phone on its side shows no key line: the list's button goes among the
// others, and the replay's bar takes the place of the game's keys.
test('on a phone on its side the list and the replay\'s buttons are in reach of a tap', async () => {
  const site = profile('phone');
  cpSync(SITE, site, { recursive: true });
  assert.equal(sim(site, ['--seed', '3', '--record', 'short.tvr', '--limit', '20000']).status, 124);
  const server = await startServer(site);
  const browser = await freshBrowser();
  // The element a tap at the middle of the selector's box lands on is that one.
  const inReach = (page, selector) => page.$eval(selector, (e) => {
    const r = e.getBoundingClientRect();
    return r.width > 0 && document.elementFromPoint(r.x + r.width / 2, r.y + r.height / 2) === e;
  });
  try {
    const page = await newPage(browser);
    await page.emulate(KnownDevices['iPhone 13 landscape']);
    await page.goto(`${server.url}?seed=${SEED}`);
    await waitForScreens(page, [env.screens.title.rgba, env.screens.help.rgba]);
    assert.equal(await inReach(page, '#replays-button'), true, 'the list\'s button');
    await page.goto(`${server.url}?replay=short.tvr`);
    await page.waitForFunction(() => document.title.startsWith('Tarvolk: replay '), { timeout: patient(15000) });
    for (const b of ['#replay-pause', '#replay-bar [data-code="Equal"]', '#replay-leave']) {
      assert.equal(await inReach(page, b), true, b);
    }
    await page.tap('#replay-pause');
    await page.waitForFunction(() => /^Tarvolk: replay paused at /.test(document.title), { timeout: patient(5000) });
  } finally {
    await browser.close();
    server.stop();
  }
});

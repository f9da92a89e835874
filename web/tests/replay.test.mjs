// Replays in the page: every game recorded and the last ones kept; one
// downloaded plays in tarvolk-sim to the same end and back in the page, one
// recorded by tarvolk-sim plays in the page; watching never touches the
// player's table.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { cpSync } from 'node:fs';
import { join } from 'node:path';
import { SITE, openGame, patient, startServer, within } from './harness.mjs';
import {
  SEED, env, firstEntry, freshBrowser, profile, scoreAndName, setUp, storedTable,
} from './game.mjs';
import { ended, keptIds, keptNow, lastHeard, sim } from './replays.mjs';

setUp();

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
    const table = await scoreAndName(page, 'Rec');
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
    // Paused in level 1, the speed set and the run ahead asked for; the
    // replay goes on from there.
    await page.waitForFunction(() => /, level 1, /.test(document.title), { timeout: patient(20000) });
    await page.click('#replay-pause');
    await page.waitForFunction(() => /^Tarvolk: replay paused at /.test(document.title), { timeout: patient(5000) });
    assert.equal(await page.$eval('#replay-pause', (b) => b.getAttribute('aria-pressed')), 'true');
    for (let i = 0; i < 3; ++i) await page.click('#replay-bar [data-code="Equal"]');
    await page.waitForFunction(() => /, 8x/.test(document.title), { timeout: patient(5000) });
    await page.click('#replay-bar [data-code="Minus"]');
    await page.waitForFunction(() => /, 4x/.test(document.title), { timeout: patient(5000) });
    // The keyboard steers it as in the window (the click gave the picture the focus).
    await page.keyboard.press('Minus');
    await page.waitForFunction(() => /, 2x/.test(document.title), { timeout: patient(5000) });
    await page.keyboard.press('Equal');
    await page.waitForFunction(() => /, 4x/.test(document.title), { timeout: patient(5000) });
    assert.match(await page.title(), /, level 1, /, 'still in level 1');
    await page.click('#replay-bar [data-code="ArrowRight"]');
    await page.click('#replay-pause');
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
    const table = await scoreAndName(page, 'Kept');
    assert.equal(firstEntry(table).name, 'Kept');
    assert.match(await page.$eval('#console', (c) => c.textContent + '') + await page.$eval('#message', (m) => m.textContent),
                 /replay could not be kept in the browser/);
    assert.deepEqual(await keptIds(page), ids);
  } finally {
    await browser.close();
  }
});

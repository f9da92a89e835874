// Replays the page refuses, and says why as tarvolk-sim does: damaged ones,
// of another version, of another site; the phone's way to the replays.
import assert from 'node:assert/strict';
import { KnownDevices } from 'puppeteer-core';
import { test } from 'node:test';
import { cpSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { SITE, newPage, openGame, patient, startServer, waitForScreens } from './harness.mjs';
import { SEED, env, freshBrowser, profile, setUp, storedTable } from './game.mjs';
import { ended, sim } from './replays.mjs';

setUp();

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

test('a replay file opened plays to its end, and once more on "Watch again"', async () => {
  const dir = profile('opened');
  const made = sim(dir, ['--seed', '5', '--record', 'mine.tvr', '--limit', '6000']);
  assert.equal(made.status, 124);
  const played = sim(dir, ['--replay', 'mine.tvr']);
  const browser = await freshBrowser();
  try {
    const page = await openGame(browser, env.server.url, `?seed=${SEED}`);
    await waitForScreens(page, [env.screens.title.rgba, env.screens.help.rgba]);
    await page.click('#replays-button');
    const input = await page.waitForSelector('#replay-file');
    await Promise.all([page.waitForNavigation(), input.uploadFile(join(dir, 'mine.tvr'))]);
    for (const round of ['first', 'again']) {
      assert.equal(await ended(page), played.status, round);
      assert.match(await page.$eval('#replay-state', (s) => s.textContent), /^The replay of mine\.tvr is over\.$/);
      assert.equal(await page.$eval('#console', (c) => c.textContent.trim()), 'tarvolk: replay: the recording ends here');
      if (round === 'first') await Promise.all([page.waitForNavigation(), page.click('#replay-again')]);
    }
  } finally {
    await browser.close();
  }
});

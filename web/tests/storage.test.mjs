// What the browser keeps: the high-score table across a restart of the
// browser, the player's own pictures, never at the table's cost.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { readFileSync, truncateSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { randomBytes } from 'node:crypto';
import { KnownDevices } from 'puppeteer-core';
import {
  PICTURE_BYTES, launch, newPage, openGame, patient, simulate, waitForScreen, waitForScreens,
} from './harness.mjs';
import {
  PICTURES, SEED, env, freshBrowser, profile, firstEntry, scoreACapture, scoreAndName, setUp, tableOnceStored, toLevel,
  toScores,
} from './game.mjs';

setUp();

test('a scripted capture scores, and the name typed for it outlives the browser', async () => {
  const dir = profile('capture');
  let browser = await launch(dir);
  let table;
  try {
    const page = await openGame(browser, env.server.url, `?seed=${SEED}`);
    // The high-score screen asks for a name: the table was empty. The save
    // is in IndexedDB before the game goes on; close at once.
    table = await scoreAndName(page, 'Web');
    assert.ok(table, 'the table reached the browser storage');
  } finally {
    await browser.close();
  }
  const entry = firstEntry(table);
  assert.equal(entry.name, 'Web');
  assert.equal(entry.level, 1);
  assert.ok(entry.score > 0, `score ${entry.score}`);

  // A new browser on the same profile: the game has the table, and its
  // high-score screen shows it exactly as the simulator does with that file.
  browser = await launch(dir);
  try {
    const page = await openGame(browser, env.server.url, `?seed=${SEED}`);
    await page.waitForFunction(() => Module.tarvolkHost && Module.tarvolkHost.running, { timeout: patient(15000) });
    const kept = await page.evaluate(() => Array.from(Module.FS.readFile('/tarvolk/tarvolk.dat')));
    assert.deepEqual(kept, table);
    const expected = simulate({
      pictures: PICTURES, table: Buffer.from(table), seed: SEED,
      keys: ['1000 Space', '6000 Esc'], shots: { scores: 9000 },
    });
    await toLevel(page);
    await page.keyboard.press('Escape');
    await waitForScreen(page, expected.scores.rgba);
  } finally {
    await browser.close();
  }
});

// A phone has no keys: the page opens a field for the name when the table
// asks for one, and the phone's keyboard types into it (characters come as
// text input, as a phone's keyboard sends them), Backspace and Enter too.
test('on a phone the name is typed with its own keyboard into a field and lands in the table', async () => {
  const browser = await freshBrowser();
  try {
    const page = await newPage(browser);
    await page.emulate(KnownDevices['iPhone 13']);
    await page.goto(`${env.server.url}?seed=${SEED}`);
    assert.equal(await page.$eval('#name', (f) => f.hidden), true, 'no field before the table asks');
    await toLevel(page);
    await scoreACapture(page);
    await page.keyboard.press('Escape');
    await toScores(page);
    await page.waitForSelector('#name:not([hidden])', { timeout: patient(5000) });
    assert.equal(await page.evaluate(() => document.activeElement.id), 'name-field');
    for (const c of 'Phx') await page.keyboard.sendCharacter(c);
    await page.keyboard.press('Backspace');
    for (const c of 'one') await page.keyboard.sendCharacter(c);
    assert.equal(await page.$eval('#name-field', (f) => f.value), 'Phone');
    await page.keyboard.press('Enter');
    await page.waitForSelector('#name', { hidden: true, timeout: patient(5000) });
    const table = await tableOnceStored(page);
    assert.ok(table, 'the table reached the browser storage');
    assert.equal(firstEntry(table).name, 'Phone');
  } finally {
    await browser.close();
  }
});

// Files that are no pictures file, and what the page says of each.
const BAD_FILES = [
  { name: 'empty.pic', bytes: 0, says: /^Cannot use empty\.pic: the file is empty\./ },
  {
    name: 'cut.pic', bytes: PICTURE_BYTES + 1000,
    says: /^Cannot use cut\.pic: its size \(65768 bytes\) is not a whole number of pictures of 64768 bytes\./,
  },
  // Of a valid size, but noise: refused by the checks of tarvolk-pics info.
  { name: 'noise.pic', bytes: 2 * PICTURE_BYTES, noise: true,
    says: /^Cannot use noise\.pic: its picture 0: colour 0 is not black\. The pictures in use stay/ },
  // Refused by its size alone, before it is read.
  { name: 'huge.pic', bytes: 1001 * PICTURE_BYTES, says: /^Cannot use huge\.pic: it is far too large/ },
];

test('own pictures load, bad files are refused, the default set comes back, the table stays', async () => {
  const dir = profile('own');
  const all = readFileSync(PICTURES);
  // Title, help and scores from pictures 5, 6, 2, and one level picture.
  const own = Buffer.concat([5, 6, 2, 3].map((k) => all.subarray(k * PICTURE_BYTES, (k + 1) * PICTURE_BYTES)));
  const ownPath = join(dir, 'mine.pic');
  writeFileSync(ownPath, own);
  for (const bad of BAD_FILES) {
    writeFileSync(join(dir, bad.name), bad.noise ? randomBytes(bad.bytes).fill(0, 0, 3) : '');
    truncateSync(join(dir, bad.name), bad.bytes);
  }
  const ownScreens = simulate({ pictures: ownPath, seed: SEED, shots: { title: 1500, help: 3900 } });
  const table = Buffer.alloc(160);
  table.writeInt32LE(4321, 0);
  table.writeInt16LE(2, 4);
  table.write('Kept', 6, 'latin1');

  const browser = await freshBrowser();
  try {
    const page = await openGame(browser, env.server.url, `?seed=${SEED}`);
    await waitForScreens(page, [env.screens.title.rgba, env.screens.help.rgba]);
    // A table of an earlier game, stored as the game stores it.
    await page.evaluate((bytes) => {
      Module.FS.writeFile('/tarvolk/tarvolk.dat', new Uint8Array(bytes));
      return Module.tarvolkHost.flushFiles();
    }, Array.from(table));
    const tableNow = () => page.evaluate(() => Array.from(Module.FS.readFile('/tarvolk/tarvolk.dat')));

    const input = await page.$('#pictures');
    await page.evaluate(() => { window.sameDocument = true; });
    for (const bad of BAD_FILES) {
      await input.uploadFile(join(dir, bad.name));
      await page.waitForFunction((name) => document.getElementById('message').textContent.includes(name), {}, bad.name);
      assert.match(await page.$eval('#message', (m) => m.textContent), bad.says);
      assert.deepEqual(await tableNow(), Array.from(table));
    }
    assert.equal(await page.evaluate(() => window.sameDocument), true, 'the game went on');

    await Promise.all([page.waitForNavigation(), input.uploadFile(ownPath)]);
    // The title, or the help picture if the title went by unseen.
    await waitForScreens(page, [ownScreens.title.rgba, ownScreens.help.rgba]);
    assert.equal(await page.$eval('#default-pictures', (b) => b.hidden), false);
    assert.deepEqual(await tableNow(), Array.from(table));

    await Promise.all([page.waitForNavigation(), page.click('#default-pictures')]);
    await waitForScreens(page, [env.screens.title.rgba, env.screens.help.rgba]);
    assert.equal(await page.$eval('#default-pictures', (b) => b.hidden), true);
    assert.deepEqual(await tableNow(), Array.from(table));
  } finally {
    await browser.close();
  }
});

// A browser that keeps nothing for the page (storage refused, as some privacy
// settings do): the game plays, and the page says what will not last.
test('without the browser storage the game plays and the page says the scores will not last', async () => {
  const browser = await freshBrowser();
  try {
    const page = await openGame(browser, env.server.url, `?seed=${SEED}`, (p) => p.evaluateOnNewDocument(() => {
      IDBFactory.prototype.open = () => { throw new DOMException('refused for the test', 'SecurityError'); };
    }));
    await waitForScreens(page, [env.screens.title.rgba, env.screens.help.rgba]);
    assert.match(await page.$eval('#message', (m) => m.textContent), /high scores and own pictures last only until it is left/);
    assert.equal(await page.evaluate(() => Module.tarvolkHost.storageOk), false);
  } finally {
    await browser.close();
  }
});

// No save fails on cue here: the notice comes as the game's backend sends it
// (web.cpp's host_notice), and the page's message line tells it while the
// screen stays the game's.
test('a notice of a failed save shows on the message line, not on the screen', async () => {
  const browser = await freshBrowser();
  try {
    const page = await openGame(browser, env.server.url, `?seed=${SEED}`);
    await waitForScreens(page, [env.screens.title.rgba, env.screens.help.rgba]);
    const text = 'High scores not saved: disk full';
    await page.evaluate((t) => Module.tarvolkHost.notice(t), text);
    assert.equal(await page.$eval('#message', (m) => m.textContent), text);
    await waitForScreens(page, [env.screens.help.rgba]);
  } finally {
    await browser.close();
  }
});

// The web edition in a real Chromium, against the same game run by
// tarvolk-sim: what the canvas shows must be what the simulator's shots show.
import assert from 'node:assert/strict';
import { readFileSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import {
  PICTURE_BYTES, SITE, canvasPixels, centreOf, launch, openGame, paletteEntry, scratchDir, simulate,
  sleep, startServer, stats, waitForScreen,
} from './harness.mjs';

const PICTURES = join(SITE, 'tarvolk.pic');
// At this seed the scripted capture below is clear of every ball, whatever
// the tick a key lands on (checked in the simulator over a range of delays).
const SEED = 4;
const PLAYER_COLOUR = 5;

let server;
let screens;
let shared;  // one browser; each test has a context of its own (own storage)
const profiles = [];

function profile(name) {
  const dir = scratchDir(name);
  profiles.push(dir);
  return dir;
}

// A fresh context of the shared browser, closed by close().
async function freshBrowser() {
  const context = await shared.createBrowserContext();
  context.close = context.close.bind(context);
  return context;
}

before(async () => {
  server = await startServer();
  shared = await launch(profile('shared'));
  // The title fully faded in, the help picture waiting for a key, level 1
  // running with the player at rest at its start.
  screens = simulate({
    pictures: PICTURES, seed: SEED, keys: ['4000 Enter'],
    shots: { title: 1500, help: 3900, level: 8000 },
  });
  // The high-score screen over an empty table; its rows below the text are
  // the background alone, whatever the score.
  screens.scores = simulate({
    pictures: PICTURES, seed: SEED, keys: ['4000 Enter', '8000 Esc'], shots: { scores: 11500 },
  }).scores;
});

after(async () => {
  await shared?.close();
  server?.stop();
  for (const dir of profiles) rmSync(dir, { recursive: true, force: true });
});

const playerColour = () => paletteEntry(screens.level, PLAYER_COLOUR);

async function player(page) {
  return centreOf(await canvasPixels(page), playerColour());
}

// The high-score screen has faded in and waits (for a name or a key).
async function toScores(page) {
  await waitForScreen(page, screens.scores.rgba, { rows: [180, 200] });
  await sleep(300);  // past the last fade step, after which waiting keys are dropped
}

// From a fresh page to level 1 with the player at rest: a key on the title
// skips the intro.
async function toLevel(page) {
  await waitForScreen(page, screens.title.rgba);
  await sleep(300);  // past the last fade step, after which waiting keys are dropped
  await page.keyboard.press('Space');
  await page.waitForFunction(([r, g, b]) => {
    const d = document.getElementById('canvas').getContext('2d').getImageData(0, 12, 320, 188).data;
    for (let i = 0; i < d.length; i += 4) if (d[i] === r && d[i + 1] === g && d[i + 2] === b) return true;
    return false;
  }, { polling: 40, timeout: 15000 }, playerColour());
}

test('the page shows the title, loads only its own files and keeps the game keys from the page', async () => {
  const browser = await freshBrowser();
  try {
    const page = await openGame(browser, server.url, `?seed=${SEED}`);
    await waitForScreen(page, screens.title.rgba);
    assert.equal(await page.title(), 'Tarvolk');
    const origin = new URL(server.url).origin;
    assert.deepEqual(page.requests.filter((u) => new URL(u).origin !== origin), []);
    assert.ok(page.requests.some((u) => u.endsWith('/tarvolk.wasm')));
    // Arrows and Space would scroll the page; the game keeps them.
    const kept = await page.evaluate(() => ['ArrowDown', 'Space', 'Tab', 'F5'].map((code) => {
      const e = new KeyboardEvent('keydown', { code, key: code === 'Space' ? ' ' : code, cancelable: true });
      window.dispatchEvent(e);
      return e.defaultPrevented;
    }));
    assert.deepEqual(kept, [true, true, true, false]);
    assert.deepEqual(page.errors, []);
  } finally {
    await browser.close();
  }
});

test('after the intro the canvas shows exactly the help picture of tarvolk-sim --shot', async () => {
  const browser = await freshBrowser();
  try {
    const page = await openGame(browser, server.url, `?seed=${SEED}`);
    // No key: the title runs its full course, as in the simulator.
    await waitForScreen(page, screens.help.rgba, { timeout: 20000 });
    const canvas = await canvasPixels(page);
    assert.equal(Buffer.compare(Buffer.from(canvas), Buffer.from(screens.help.rgba)), 0);
  } finally {
    await browser.close();
  }
});

// Two ways to steer: the arrow keys, and swipes on a touch screen.
const STEERING = [
  {
    name: 'arrow keys',
    right: (page) => page.keyboard.press('ArrowRight'),
    down: (page) => page.keyboard.press('ArrowDown'),
  },
  {
    name: 'swipes',
    touch: true,
    right: (page) => swipe(page, 1, 0),
    down: (page) => swipe(page, 0, 1),
  },
];

async function swipe(page, dx, dy) {
  const box = await (await page.$('#screen')).boundingBox();
  const x = box.x + box.width / 2, y = box.y + box.height / 2;
  await page.touchscreen.touchStart(x, y);
  await page.touchscreen.touchMove(x + dx * 80, y + dy * 80);
  await page.touchscreen.touchEnd();
}

for (const way of STEERING) {
  test(`${way.name} move the player`, async () => {
    const browser = await freshBrowser();
    try {
      const page = await browser.newPage();
      if (way.touch) await page.setViewport({ width: 800, height: 600, hasTouch: true });
      await page.goto(`${server.url}?seed=${SEED}`);
      await toLevel(page);
      const start = await player(page);
      const expected = centreOf(screens.level.rgba, playerColour());
      assert.deepEqual(start, expected, 'the player starts where the simulator has it');
      await way.right(page);
      await sleep(400);
      const right = await player(page);
      assert.ok(right.x > start.x + 8 && Math.abs(right.y - start.y) < 1, `right: ${JSON.stringify(right)}`);
      await way.down(page);
      await sleep(300);
      const down = await player(page);
      assert.ok(down.y > right.y + 8, `down: ${JSON.stringify(down)}`);
    } finally {
      await browser.close();
    }
  });
}

// The table's record 0: score, level and name.
function firstEntry(bytes) {
  const b = Buffer.from(bytes);
  const name = b.subarray(6, 16);
  const end = name.indexOf(0);
  return { score: b.readInt32LE(0), level: b.readInt16LE(4), name: name.toString('latin1', 0, end < 0 ? 10 : end) };
}

// What IndexedDB holds for the table right now, as the next session will read it.
function storedTable(page) {
  return page.evaluate(() => new Promise((ok) => {
    const open = indexedDB.open('/store');
    open.onerror = () => ok(null);
    open.onsuccess = () => {
      const db = open.result;
      if (!db.objectStoreNames.contains('FILE_DATA')) return ok(null);
      const get = db.transaction('FILE_DATA').objectStore('FILE_DATA').get('/store/tarvolk.dat');
      get.onsuccess = () => ok(get.result ? Array.from(get.result.contents) : null);
      get.onerror = () => ok(null);
    };
  }));
}

test('a scripted capture scores, and the name typed for it outlives the browser', async () => {
  const dir = profile('capture');
  let browser = await launch(dir);
  let table;
  try {
    const page = await openGame(browser, server.url, `?seed=${SEED}`);
    await toLevel(page);
    // Out into the sea, along, and back ashore: the strip behind is won.
    await page.keyboard.press('ArrowDown');
    await sleep(240);
    await page.keyboard.press('ArrowRight');
    await sleep(240);
    await page.keyboard.press('ArrowUp');
    await sleep(800);
    await page.keyboard.press('Escape');
    // The high-score screen asks for a name: the table was empty.
    await toScores(page);
    await page.keyboard.type('Web');
    await page.keyboard.press('Enter');
    // The save is in IndexedDB before the game goes on; close at once.
    for (let i = 0; i < 100 && !table; ++i) {
      table = await storedTable(page);
      if (!table) await sleep(50);
    }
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
    const page = await openGame(browser, server.url, `?seed=${SEED}`);
    await page.waitForFunction(() => Module.tarvolkHost && Module.tarvolkHost.running, { timeout: 15000 });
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

test('Esc, Esc reaches the farewell, and play again starts anew', async () => {
  const browser = await freshBrowser();
  try {
    const page = await openGame(browser, server.url, `?seed=${SEED}`);
    await toLevel(page);
    await page.keyboard.press('Escape');
    await toScores(page);
    await page.keyboard.press('Escape');
    await page.waitForSelector('#again:not([hidden])', { timeout: 10000 });
    const text = await page.$eval('#console', (e) => e.textContent);
    assert.match(text, /^Bye\. Come again\.\.\.$/m);
    assert.equal(await page.evaluate(() => document.body.dataset.ended), '1');
    assert.equal(await page.$eval('#canvas', (c) => c.closest('#screen').querySelector('#text').hidden), false);
    await Promise.all([page.waitForNavigation(), page.click('#again')]);
    await waitForScreen(page, screens.title.rgba);
  } finally {
    await browser.close();
  }
});

test('the break button ends the game with the farewell', async () => {
  const browser = await freshBrowser();
  try {
    const page = await openGame(browser, server.url, `?seed=${SEED}`);
    await toLevel(page);
    await page.click('#break');
    await page.waitForSelector('#again:not([hidden])', { timeout: 10000 });
    assert.equal(await page.evaluate(() => document.body.dataset.ended), '0');
  } finally {
    await browser.close();
  }
});

// Each way of pausing freezes the game (no presentation, the frame stays)
// until its end; the page says so.
const PAUSES = [
  {
    name: 'another tab in front hides the page',
    async pause(page, browser) {
      page.other = await browser.newPage();
      await page.other.bringToFront();
    },
    async resume(page) {
      await page.bringToFront();
      await page.other.close();
    },
  },
  {
    name: 'the Pause key, until another key',
    pause: (page) => page.keyboard.press('Pause'),
    resume: (page) => page.keyboard.press('KeyX'),
  },
];

for (const way of PAUSES) {
  test(`pause: ${way.name}`, async () => {
    const browser = await freshBrowser();
    try {
      const page = await openGame(browser, server.url, `?seed=${SEED}`);
      await toLevel(page);
      await way.pause(page, browser);
      await page.waitForSelector('#paused:not([hidden])', { timeout: 5000 });
      assert.equal(await page.title(), 'Tarvolk - paused');
      const before = await stats(page);
      const frame = await canvasPixels(page);
      await sleep(1000);
      const still = await stats(page);
      assert.equal(still.presents, before.presents);
      assert.equal(still.sleeps.length, before.sleeps.length);
      assert.equal(Buffer.compare(Buffer.from(await canvasPixels(page)), Buffer.from(frame)), 0);
      await way.resume(page);
      await page.waitForSelector('#paused', { hidden: true, timeout: 5000 });
      await sleep(500);
      assert.ok((await stats(page)).presents > still.presents + 5, 'the balls move again');
      assert.equal(await page.title(), 'Tarvolk');
    } finally {
      await browser.close();
    }
  });
}

test('own pictures load, a bad file is refused, the default set comes back, the table stays', async () => {
  const dir = scratchDir('own');
  profiles.push(dir);
  const all = readFileSync(PICTURES);
  // Title, help and scores from pictures 5, 1, 2, and one level picture.
  const own = Buffer.concat([5, 1, 2, 3].map((k) => all.subarray(k * PICTURE_BYTES, (k + 1) * PICTURE_BYTES)));
  const ownPath = join(dir, 'mine.pic');
  writeFileSync(ownPath, own);
  const badPath = join(dir, 'bad.pic');
  writeFileSync(badPath, own.subarray(0, PICTURE_BYTES + 1000));
  const ownTitle = simulate({ pictures: ownPath, seed: SEED, shots: { title: 1500 } }).title;
  const table = Buffer.alloc(160);
  table.writeInt32LE(4321, 0);
  table.writeInt16LE(2, 4);
  table.write('Kept', 6, 'latin1');

  const browser = await freshBrowser();
  try {
    const page = await openGame(browser, server.url, `?seed=${SEED}`);
    await waitForScreen(page, screens.title.rgba);
    // A table of an earlier game, stored as the game stores it.
    await page.evaluate((bytes) => {
      Module.FS.writeFile('/tarvolk/tarvolk.dat', new Uint8Array(bytes));
      return Module.tarvolkHost.flushFiles();
    }, Array.from(table));
    const tableNow = () => page.evaluate(() => Array.from(Module.FS.readFile('/tarvolk/tarvolk.dat')));

    const input = await page.$('#pictures');
    await input.uploadFile(badPath);
    await page.waitForFunction(() => /Cannot use bad\.pic: its size/.test(document.getElementById('message').textContent));
    assert.deepEqual(await tableNow(), Array.from(table));

    await Promise.all([page.waitForNavigation(), input.uploadFile(ownPath)]);
    await waitForScreen(page, ownTitle.rgba);
    assert.equal(await page.$eval('#default-pictures', (b) => b.hidden), false);
    assert.deepEqual(await tableNow(), Array.from(table));

    await Promise.all([page.waitForNavigation(), page.click('#default-pictures')]);
    await waitForScreen(page, screens.title.rgba);
    assert.equal(await page.$eval('#default-pictures', (b) => b.hidden), true);
    assert.deepEqual(await tableNow(), Array.from(table));
  } finally {
    await browser.close();
  }
});

// The fixtures of the browser tests: the local server, one shared Chromium
// (each test takes a context of its own, with its own storage), the
// simulator's screens to compare with, and the ways through the game.
import assert from 'node:assert/strict';
import { rmSync } from 'node:fs';
import { join } from 'node:path';
import { after, before } from 'node:test';
import {
  SITE, canvasPixels, centreOf, launch, paletteEntry, patient, scratchDir, simulate, sleep, startServer,
  waitForScreen, waitForScreens,
} from './harness.mjs';

export const PICTURES = join(SITE, 'tarvolk.pic');
// At this seed the scripted capture of the storage tests is clear of every
// ball, whatever the tick a key lands on (checked in the simulator over a
// range of delays).
export const SEED = 4;
const PLAYER_COLOUR = 5;

// What setUp() fills in before the tests of a file run.
export const env = { server: null, screens: null, shared: null };
const profiles = [];

// A profile folder, removed after the file's tests.
export function profile(name) {
  const dir = scratchDir(name);
  profiles.push(dir);
  return dir;
}

// A fresh context of the shared browser, closed by close().
export function freshBrowser() {
  return env.shared.createBrowserContext();
}

export function setUp() {
  before(async () => {
    env.server = await startServer();
    env.shared = await launch(profile('shared'));
    // The title fully faded in, the help picture waiting for a key, level 1
    // running with the player at rest at its start.
    env.screens = simulate({
      pictures: PICTURES, seed: SEED, keys: ['4000 Enter'],
      shots: { title: 1500, help: 3900, level: 8000 },
    });
    // The high-score screen over an empty table; its rows below the text are
    // the background alone, whatever the score.
    env.screens.scores = simulate({
      pictures: PICTURES, seed: SEED, keys: ['4000 Enter', '8000 Esc'], shots: { scores: 11500 },
    }).scores;
  });
  after(async () => {
    await env.shared?.close();
    env.server?.stop();
    for (const dir of profiles) rmSync(dir, { recursive: true, force: true });
  });
}

export const playerColour = () => paletteEntry(env.screens.level, PLAYER_COLOUR);

export async function player(page) {
  return centreOf(await canvasPixels(page), playerColour());
}

// Where the player stands once it has got where moved() says, or where it
// stands when patience runs out.
export async function playerOnceMoved(page, moved) {
  const end = Date.now() + patient(5000);
  for (;;) {
    const at = await player(page);
    if ((at && moved(at)) || Date.now() > end) return at;
    await sleep(40);
  }
}

// Steers the player in the page itself: each step's key goes in at the first
// look at the screen after the player has passed the previous step's mark,
// so slow round trips to a busy browser do not make it overshoot into a ball.
// A step: { key, axis: 'x' or 'y', from: 1 (to pass above `mark`) or -1
// (below), mark }. Resolves to where the player stood as each mark was
// passed (null where it was not within the limit).
export function steer(page, steps) {
  return page.evaluate(([r, g, b], steps, limit) => new Promise((done) => {
    const where = () => {
      const d = Module.tarvolkHost.screenPixels();
      let n = 0, sx = 0, sy = 0;
      for (let i = 12 * 320 * 4; i < d.length; i += 4) {
        if (d[i] === r && d[i + 1] === g && d[i + 2] === b) { ++n; sx += (i / 4) % 320; sy += Math.floor(i / 4 / 320); }
      }
      return n ? { x: sx / n, y: sy / n, n } : null;
    };
    const press = (code) => Module.tarvolkHost.key({ code, key: code });
    const passed = [];
    let step = 0;
    let end = performance.now() + limit;
    press(steps[0].key);
    const look = () => {
      const s = steps[step];
      const at = where();
      if (at && (at[s.axis] - s.mark) * s.from > 0) {
        passed.push(at);
        if (++step === steps.length) return done(passed);
        press(steps[step].key);
        end = performance.now() + limit;
      } else if (performance.now() > end) {
        while (passed.length < steps.length) passed.push(null);
        return done(passed);
      }
      setTimeout(look, 1);
    };
    look();
  }), playerColour(), steps, patient(5000));
}

// The high-score screen has faded in and waits (for a name or a key).
export async function toScores(page) {
  await waitForScreen(page, env.screens.scores.rgba, { rows: [180, 200] });
  await sleep(patient(300));  // past the last fade step, after which waiting keys are dropped
}

// From a fresh page to level 1 with the player at rest and keys taken: a key
// on the title skips the intro, a key on the help picture leaves it. A key the
// game drops (pressed as a fade ends) is pressed again. press gives the key:
// Space from the keyboard unless told otherwise.
export async function toLevel(page, press = (p) => p.keyboard.press('Space')) {
  await waitForScreens(page, [env.screens.title.rgba, env.screens.help.rgba]);
  for (let tries = 0; ; ++tries) {
    await sleep(patient(300));
    await press(page);
    try {
      await page.waitForFunction(([r, g, b]) => {
        const d = Module.tarvolkHost.screenPixels();
        for (let i = 12 * 320 * 4; i < d.length; i += 4) if (d[i] === r && d[i + 1] === g && d[i + 2] === b) return true;
        return false;
      }, { polling: 40, timeout: patient(5000) }, playerColour());
      // The player shows during the fade-in, which drops keys; the title tells
      // the level once its loop runs and takes them.
      await page.waitForFunction(() => document.title.startsWith('Tarvolk: level '), { polling: 10 });
      return;
    } catch (e) {
      if (tries === 3) throw new Error('level 1 never began');
    }
  }
}

// Steered by way.right and then way.down, the player goes right, then down.
export async function movesRightThenDown(page, start, way) {
  await way.right(page);
  const right = await playerOnceMoved(page, (at) => at.x > start.x + 8);
  assert.ok(right.x > start.x + 8 && Math.abs(right.y - start.y) < 1, `right: ${JSON.stringify(right)}`);
  await way.down(page);
  const down = await playerOnceMoved(page, (at) => at.y > right.y + 8);
  assert.ok(down.y > right.y + 8, `down: ${JSON.stringify(down)}`);
}

// From level 1 at rest: out into the sea, along, and back ashore; the strip
// behind is won. The border is two cells of 4 pixels; each move goes on
// until the next key. A capture scores only from 24 cells on: eight cells out
// and eight along win more than that, on the path the seed keeps clear of the
// balls.
export async function scoreACapture(page) {
  const start = await player(page);
  const [out, along, ashore] = await steer(page, [
    { key: 'ArrowDown', axis: 'y', from: 1, mark: start.y + 31 },
    { key: 'ArrowRight', axis: 'x', from: 1, mark: start.x + 31 },
    { key: 'ArrowUp', axis: 'y', from: -1, mark: start.y + 8 },
  ]);
  assert.ok(out, 'not out at sea');
  assert.ok(along, `not along: out at ${JSON.stringify(out)}`);
  assert.ok(ashore && ashore.x > start.x + 8, `not back ashore: ${JSON.stringify([out, along, ashore])}`);
  // Scored once the title tells it; the caller goes on at once, before a land
  // ball can take the player where it stands.
  await page.waitForFunction(() => / [1-9][0-9]*$/.test(document.title), { polling: 5 });
}

// What IndexedDB holds for the table right now, as the next session will read it.
export function storedTable(page) {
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

// The table's record 0: score, level and name.
export function firstEntry(bytes) {
  const b = Buffer.from(bytes);
  const name = b.subarray(6, 16);
  const end = name.indexOf(0);
  return { score: b.readInt32LE(0), level: b.readInt16LE(4), name: name.toString('latin1', 0, end < 0 ? 10 : end) };
}

// A game played to the table from a fresh page: a capture scored in level 1,
// Esc, the name typed and entered. The table as stored then.
export async function scoreAndName(page, name) {
  await toLevel(page);
  await scoreACapture(page);
  await page.keyboard.press('Escape');
  await toScores(page);
  await page.keyboard.type(name);
  await page.keyboard.press('Enter');
  return tableOnceStored(page);
}

// The table as stored, once the game has stored one (null after the limit).
export async function tableOnceStored(page) {
  let table = null;
  for (const end = Date.now() + patient(5000); !table && Date.now() < end;) {
    table = await storedTable(page);
    if (!table) await sleep(50);
  }
  return table ?? storedTable(page);
}

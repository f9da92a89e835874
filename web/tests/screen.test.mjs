// What the page shows: the title, the help picture exactly as tarvolk-sim
// shows it, the player steered by keys and by swipes, the screen's shape,
// the screenshot.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { join } from 'node:path';
import { canvasPixels, centreOf, newPage, openGame, patient, simulate, sleep, waitForScreen, within } from './harness.mjs';
import { readPng } from './png.mjs';
import {
  PICTURES, SEED, env, freshBrowser, movesRightThenDown, player, playerColour, profile, setUp, toLevel,
} from './game.mjs';

setUp();

test('the page shows the title, loads only its own files and keeps the game keys from the page', async () => {
  const browser = await freshBrowser();
  try {
    const page = await openGame(browser, env.server.url, `?seed=${SEED}`);
    await waitForScreen(page, env.screens.title.rgba);
    assert.equal(await page.title(), 'Tarvolk');
    const origin = new URL(env.server.url).origin;
    assert.deepEqual(page.requests.filter((u) => new URL(u).origin !== origin), []);
    assert.ok(page.requests.some((u) => u.endsWith('/tarvolk.wasm')));
    // Arrows and Space would scroll the page; the game keeps them. Tab
    // moves through the page's controls; F5 reloads.
    const kept = await page.evaluate(() => ['ArrowDown', 'Space', 'Tab', 'F5'].map((code) => {
      const e = new KeyboardEvent('keydown', { code, key: code === 'Space' ? ' ' : code, cancelable: true });
      window.dispatchEvent(e);
      return e.defaultPrevented;
    }));
    assert.deepEqual(kept, [true, true, false, false]);
    assert.deepEqual(page.errors, []);
  } finally {
    await browser.close();
  }
});

test('after the intro the canvas shows exactly the help picture of tarvolk-sim --shot', async () => {
  const browser = await freshBrowser();
  try {
    const page = await openGame(browser, env.server.url, `?seed=${SEED}`);
    // No key: the title runs its full course, as in the simulator.
    await waitForScreen(page, env.screens.help.rgba, { timeout: 20000 });
    const canvas = await canvasPixels(page);
    assert.equal(Buffer.compare(Buffer.from(canvas), Buffer.from(env.screens.help.rgba)), 0);
  } finally {
    await browser.close();
  }
});

test('the level banner holds the screen while the level is set up behind it', async () => {
  const banner = simulate({ pictures: PICTURES, seed: SEED, keys: ['1000 Space'], shots: { banner: 2200 } }).banner;
  const browser = await freshBrowser();
  try {
    const page = await openGame(browser, env.server.url, `?seed=${SEED}`);
    await waitForScreen(page, env.screens.title.rgba);
    await sleep(patient(300));  // past the last fade step, after which waiting keys are dropped
    await page.keyboard.press('Space');
    await waitForScreen(page, banner.rgba);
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
      const page = await newPage(browser);
      if (way.touch) await page.setViewport({ width: 800, height: 600, hasTouch: true });
      await page.goto(`${env.server.url}?seed=${SEED}`);
      await toLevel(page);
      const start = await player(page);
      const expected = centreOf(env.screens.level.rgba, playerColour());
      assert.deepEqual(start, expected, 'the player starts where the simulator has it');
      await movesRightThenDown(page, start, way);
    } finally {
      await browser.close();
    }
  });
}

// The screen keeps the CRT's 4:3 shape, as large as fits, centred; the rest
// is black.
const WINDOWS = [[800, 600], [1280, 600], [480, 900]];

test('the screen is 4:3, letterboxed and crisp in any window, and fills the screen on request', async () => {
  const browser = await freshBrowser();
  try {
    const page = await openGame(browser, env.server.url, `?seed=${SEED}`);
    const shape = () => page.evaluate(async () => {
      // After the layout that follows the change.
      await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
      const stage = document.getElementById('stage').getBoundingClientRect();
      const box = document.getElementById('screen').getBoundingClientRect();
      return {
        ratio: box.width / box.height,
        fills: Math.max(box.width / stage.width, box.height / stage.height),
        centred: Math.abs((box.left - stage.left) - (stage.right - box.right)) <= 1 &&
                 Math.abs((box.top - stage.top) - (stage.bottom - box.bottom)) <= 1,
        rendering: getComputedStyle(document.getElementById('canvas')).imageRendering,
      };
    });
    for (const [width, height] of WINDOWS) {
      await page.setViewport({ width, height });
      const s = await shape();
      assert.ok(Math.abs(s.ratio - 4 / 3) < 0.01, `${width}x${height}: ratio ${s.ratio}`);
      assert.ok(s.fills > 0.99 && s.fills <= 1, `${width}x${height}: fills ${s.fills}`);
      assert.ok(s.centred, `${width}x${height}: not centred`);
      assert.equal(s.rendering, 'pixelated');
    }
    await page.click('#fullscreen');
    await page.waitForFunction(() => document.fullscreenElement && document.fullscreenElement.id === 'stage');
    const full = await shape();
    assert.ok(Math.abs(full.ratio - 4 / 3) < 0.01 && full.fills > 0.99 && full.centred, JSON.stringify(full));
  } finally {
    await browser.close();
  }
});

test('the screenshot button saves the frame as a PNG', async () => {
  const browser = await freshBrowser();
  const dir = profile('shots');
  try {
    const page = await openGame(browser, env.server.url, `?seed=${SEED}`);
    const cdp = await page.browser().target().createCDPSession();
    await cdp.send('Browser.setDownloadBehavior',
                   { behavior: 'allow', downloadPath: dir, browserContextId: browser.id, eventsEnabled: true });
    const named = new Promise((ok) => cdp.on('Browser.downloadWillBegin', (e) => ok(e.suggestedFilename)));
    const saved = new Promise((ok) => cdp.on('Browser.downloadProgress', (e) => e.state === 'completed' && ok()));
    await waitForScreen(page, env.screens.help.rgba, { timeout: 20000 });
    await page.click('#screenshot');
    assert.equal(await within(named, patient(20000), 'no download began'), 'tarvolk-0001.png');
    await within(saved, patient(20000), 'no download finished');
    const file = join(dir, 'tarvolk-0001.png');
    const shot = readPng(file);
    assert.equal(shot.width, 320);
    assert.equal(shot.height, 200);
    assert.equal(Buffer.compare(Buffer.from(shot.rgba), Buffer.from(env.screens.help.rgba)), 0);
  } finally {
    await browser.close();
  }
});

// Gamepads: the buttons and the stick as the game's keys, and no work for
// them while none is connected. Headless Chromium has no pads: a fake one
// stands in, plugged and unplugged through the browser's events.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { openGame, patient, waitForScreens } from './harness.mjs';
import { SEED, env, freshBrowser, movesRightThenDown, player, setUp, toLevel, toScores } from './game.mjs';

setUp();

const SOUTH = 0, BACK = 8, DOWN = 13, RIGHT = 15;

// Before the page's scripts: navigator.getGamepads answers with the fake pad
// (once plugged in) and counts its calls.
function fakePad(page) {
  return page.evaluateOnNewDocument(() => {
    const pad = {
      index: 0, id: 'Fake pad (STANDARD GAMEPAD)', connected: true, mapping: 'standard', timestamp: 0,
      axes: [0, 0, 0, 0], buttons: Array.from({ length: 17 }, () => ({ pressed: false, touched: false, value: 0 })),
    };
    const fake = window.__pad = { calls: 0, plugged: false, pad, listening: 0 };
    // How many pad listeners the page holds: the browser looks for pads while any does.
    for (const [name, step] of [['addEventListener', 1], ['removeEventListener', -1]]) {
      const real = window[name];
      window[name] = function (type, ...rest) {
        if (type === 'gamepadconnected') fake.listening = Math.max(0, fake.listening + step);
        return real.call(this, type, ...rest);
      };
    }
    Object.defineProperty(navigator, 'getGamepads', {
      configurable: true,
      value: () => { ++fake.calls; return [fake.plugged ? pad : null, null, null, null]; },
    });
    const tell = (type) => {
      const e = new Event(type);
      Object.defineProperty(e, 'gamepad', { value: pad });
      window.dispatchEvent(e);
    };
    fake.plug = () => { fake.plugged = true; pad.connected = true; tell('gamepadconnected'); };
    fake.unplug = () => { fake.plugged = false; pad.connected = false; tell('gamepaddisconnected'); };
  });
}

// Once the page has read the pads at least twice more: a change made before
// has been seen.
async function seen(page) {
  const now = await page.evaluate(() => window.__pad.calls);
  await page.waitForFunction((n) => window.__pad.calls >= n, { polling: 'raf', timeout: patient(5000) }, now + 2);
}

// The page's own frames: time passing without a fixed wait.
const frames = (page, n) => page.evaluate((n) => new Promise((done) => {
  const next = () => (--n > 0 ? requestAnimationFrame(next) : done());
  requestAnimationFrame(next);
}), n);

async function setPad(page, change) {
  await page.evaluate(change);
  await seen(page);
}

async function tap(page, button) {
  await setPad(page, `window.__pad.pad.buttons[${button}].pressed = true`);
  await setPad(page, `window.__pad.pad.buttons[${button}].pressed = false`);
}

const stick = (page, x, y) => setPad(page, `window.__pad.pad.axes[0] = ${x}; window.__pad.pad.axes[1] = ${y}`);

// The page with the Gamepad setting ticked.
async function openWithPadOn(browser) {
  const page = await openGame(browser, env.server.url, `?seed=${SEED}`, fakePad);
  await waitForScreens(page, [env.screens.title.rgba, env.screens.help.rgba]);
  await page.click('#gamepad');
  return page;
}

async function openWithPad(browser) {
  const page = await openWithPadOn(browser);
  await page.evaluate(() => window.__pad.plug());
  return page;
}

const padToLevel = (page) => toLevel(page, (p) => tap(p, SOUTH));

// Listening costs the browser a look for pads hundreds of times a second:
// only once asked, and the choice is kept.
test('the page listens for pads only while Gamepad is ticked, and keeps the choice', async () => {
  const browser = await freshBrowser();
  try {
    const page = await openGame(browser, env.server.url, `?seed=${SEED}`, fakePad);
    await waitForScreens(page, [env.screens.title.rgba, env.screens.help.rgba]);
    const state = () => page.evaluate(() => [document.getElementById('gamepad').checked, window.__pad.listening]);
    assert.deepEqual(await state(), [false, 0], 'listening by default');
    await page.evaluate(() => window.__pad.plug());
    await frames(page, 30);
    assert.equal(await page.evaluate(() => window.__pad.calls), 0, 'a pad read while not asked');
    await page.click('#gamepad');
    assert.deepEqual(await state(), [true, 1]);
    await page.reload();
    await waitForScreens(page, [env.screens.title.rgba, env.screens.help.rgba]);
    assert.deepEqual(await state(), [true, 1], 'the choice was not kept');
    await page.click('#gamepad');
    assert.deepEqual(await state(), [false, 0]);
    await page.reload();
    await waitForScreens(page, [env.screens.title.rgba, env.screens.help.rgba]);
    assert.deepEqual(await state(), [false, 0], 'listening after a reload with Gamepad off');
  } finally {
    await browser.close();
  }
});

test('a page without a pad never reads pads; one plugged in is read until unplugged, and again when back', async () => {
  const browser = await freshBrowser();
  try {
    const page = await openWithPadOn(browser);
    await frames(page, 60);
    assert.equal(await page.evaluate(() => window.__pad.calls), 0, 'pads read with none connected');
    await page.evaluate(() => window.__pad.plug());
    await seen(page);
    await page.evaluate(() => window.__pad.unplug());
    const atUnplug = await page.evaluate(() => window.__pad.calls);
    await frames(page, 60);
    // The look already asked for may still run, once.
    assert.ok(await page.evaluate(() => window.__pad.calls) <= atUnplug + 1, 'pads still read once unplugged');
    await page.evaluate(() => window.__pad.plug());
    await seen(page);
  } finally {
    await browser.close();
  }
});

test('the south button leaves the title and the help and begins level 1; back leaves it as Esc', async () => {
  const browser = await freshBrowser();
  try {
    const page = await openWithPad(browser);
    await padToLevel(page);
    assert.match(await page.title(), /^Tarvolk: level 1, 0%/);
    await tap(page, BACK);
    await toScores(page);
    assert.equal(await page.title(), 'Tarvolk');
  } finally {
    await browser.close();
  }
});

// The d-pad, and the stick past half its travel, steer; a stick nudged less
// than that, even on both axes, does not. Diagonals go the way pushed furthest.
const STEERING = [
  {
    name: 'the d-pad',
    right: (page) => tap(page, RIGHT),
    down: (page) => tap(page, DOWN),
  },
  {
    name: 'the left stick',
    still: (page) => stick(page, 0.45, 0.4),
    right: async (page) => { await stick(page, 0.9, 0.3); await stick(page, 0, 0); },
    down: async (page) => { await stick(page, -0.2, 0.8); await stick(page, 0, 0); },
  },
];

for (const way of STEERING) {
  test(`${way.name} moves the player`, async () => {
    const browser = await freshBrowser();
    try {
      const page = await openWithPad(browser);
      await padToLevel(page);
      const start = await player(page);
      if (way.still) {
        await way.still(page);
        await frames(page, 60);
        assert.deepEqual(await player(page), start, 'the stick moved the player within its dead zone');
      }
      await movesRightThenDown(page, start, way);
    } finally {
      await browser.close();
    }
  });
}

// While the page asks about Break its keys are the page's, and the pad's
// buttons reach neither the question nor the game.
test('while Break asks, the pad leaves the game waiting and still', async () => {
  const browser = await freshBrowser();
  try {
    const page = await openWithPad(browser);
    await padToLevel(page);
    const start = await player(page);
    await page.click('#break');
    await page.waitForSelector('#confirm-break[open]', { timeout: patient(5000) });
    await page.waitForSelector('#paused:not([hidden])', { timeout: patient(5000) });
    for (const button of [RIGHT, BACK, SOUTH]) await tap(page, button);
    await frames(page, 30);
    assert.equal(await page.$eval('#paused', (p) => p.hidden), false, 'the pad ended the wait');
    assert.equal(await page.$eval('#confirm-break', (d) => d.open), true, 'the pad closed the question');
    await page.click('#break-no');
    await page.waitForSelector('#paused', { hidden: true, timeout: patient(5000) });
    await frames(page, 60);
    assert.deepEqual(await player(page), start, 'a pad press made while asked steered');
    assert.match(await page.title(), /^Tarvolk: level 1, /, 'still playing');
  } finally {
    await browser.close();
  }
});

test('a pad press ends a pause, as a key does', async () => {
  const browser = await freshBrowser();
  try {
    const page = await openWithPad(browser);
    await padToLevel(page);
    await page.keyboard.press('Pause');
    await page.waitForSelector('#paused:not([hidden])', { timeout: patient(5000) });
    await tap(page, SOUTH);
    await page.waitForSelector('#paused', { hidden: true, timeout: patient(5000) });
    assert.match(await page.title(), /^Tarvolk: level 1, /, 'still playing');
  } finally {
    await browser.close();
  }
});

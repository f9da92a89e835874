// What the page shows: the title, the help picture exactly as tarvolk-sim
// shows it, the player steered by keys and by swipes.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { canvasPixels, centreOf, openGame, sleep, waitForScreen } from './harness.mjs';
import { SEED, env, freshBrowser, player, playerColour, setUp, toLevel } from './game.mjs';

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
    const page = await openGame(browser, env.server.url, `?seed=${SEED}`);
    // No key: the title runs its full course, as in the simulator.
    await waitForScreen(page, env.screens.help.rgba, { timeout: 20000 });
    const canvas = await canvasPixels(page);
    assert.equal(Buffer.compare(Buffer.from(canvas), Buffer.from(env.screens.help.rgba)), 0);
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
      await page.goto(`${env.server.url}?seed=${SEED}`);
      await toLevel(page);
      const start = await player(page);
      const expected = centreOf(env.screens.level.rgba, playerColour());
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

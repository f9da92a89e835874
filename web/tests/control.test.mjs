// Leaving and pausing: Esc, Esc to the farewell, the break button, the pauses.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { canvasPixels, newPage, openGame, patient, sleep, stats, waitForScreens } from './harness.mjs';
import { SEED, env, freshBrowser, player, setUp, toLevel, toScores } from './game.mjs';

setUp();

test('Esc, Esc reaches the farewell, and play again starts anew', async () => {
  const browser = await freshBrowser();
  try {
    const page = await openGame(browser, env.server.url, `?seed=${SEED}`);
    await toLevel(page);
    // The title tells the level being played, and nothing once it has ended.
    await page.waitForFunction(() => document.title === 'Tarvolk: level 1, 0%, 5 lives, 0',
                               { timeout: patient(5000) });
    await page.keyboard.press('Escape');
    await toScores(page);
    assert.equal(await page.title(), 'Tarvolk');
    await page.keyboard.press('Escape');
    await page.waitForSelector('#again:not([hidden])', { timeout: patient(10000) });
    const text = await page.$eval('#console', (e) => e.textContent);
    assert.match(text, /^Bye\. Come again\.\.\.$/m);
    assert.equal(await page.evaluate(() => document.body.dataset.ended), '1');
    assert.equal(await page.$eval('#canvas', (c) => c.closest('#screen').querySelector('#text').hidden), false);
    await Promise.all([page.waitForNavigation(), page.click('#again')]);
    await waitForScreens(page, [env.screens.title.rgba, env.screens.help.rgba]);
  } finally {
    await browser.close();
  }
});

const BREAKS = [
  {
    name: 'the Break button, once confirmed,',
    async press(page) {
      await page.click('#break');
      await page.waitForSelector('#confirm-break[open]', { timeout: patient(5000) });
      await page.click('#break-yes');
    },
  },
  {
    name: 'Ctrl+C',
    async press(page) {
      await page.keyboard.down('Control');
      await page.keyboard.press('KeyC');
      await page.keyboard.up('Control');
    },
  },
];

for (const way of BREAKS) {
  test(`${way.name} ends the game with the beep and the farewell`, async () => {
    const browser = await freshBrowser();
    try {
      const page = await openGame(browser, env.server.url, `?seed=${SEED}`);
      await toLevel(page);
      // What the speaker is told, in order (0: silence).
      await page.evaluate(() => {
        const host = Module.tarvolkHost;
        const tone = host.tone, silence = host.silence;
        window.speaker = [];
        host.tone = (hz) => { window.speaker.push(hz); tone(hz); };
        host.silence = () => { window.speaker.push(0); silence(); };
      });
      await way.press(page);
      await page.waitForSelector('#again:not([hidden])', { timeout: patient(10000) });
      assert.equal(await page.evaluate(() => document.body.dataset.ended), '0');
      const speaker = await page.evaluate(() => window.speaker);
      assert.equal(speaker[0], 440);
      assert.equal(speaker[1], 0);
    } finally {
      await browser.close();
    }
  });
}

// One tap does not end a game: Break asks first, and the game waits (paused)
// while it asks; saying no goes on playing.
test('the Break button asks first and the game waits meanwhile', async () => {
  const browser = await freshBrowser();
  try {
    const page = await openGame(browser, env.server.url, `?seed=${SEED}`);
    await toLevel(page);
    for (const close of [(p) => p.click('#break-no'), (p) => p.keyboard.press('Escape')]) {
      await page.click('#break');
      await page.waitForSelector('#confirm-break[open]', { timeout: patient(5000) });
      await page.waitForSelector('#paused:not([hidden])', { timeout: patient(5000) });
      const before = await stats(page);
      await sleep(500);
      assert.equal((await stats(page)).presents, before.presents, 'the game waits while asked');
      await close(page);
      await page.waitForSelector('#paused', { hidden: true, timeout: patient(5000) });
      await page.waitForFunction((n) => Module.tarvolkHost.stats.presents > n, { polling: 40, timeout: patient(5000) },
                                 before.presents + 5);
      assert.equal(await page.evaluate(() => document.body.dataset.ended), undefined, 'the game goes on');
      assert.match(await page.title(), /^Tarvolk: level 1, /, 'still playing');
    }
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
      page.other = await newPage(browser);
      await page.other.bringToFront();
    },
    async resume(page) {
      await page.bringToFront();
      await page.other.close();
      // Back in front, the game stays paused until a key, which it drops.
      await sleep(patient(500));
      assert.equal(await page.$eval('#paused', (p) => p.hidden), false, 'still paused once the tab is back');
      const at = await player(page);
      await page.keyboard.press('ArrowDown');
      await page.waitForSelector('#paused', { hidden: true, timeout: patient(5000) });
      await sleep(patient(500));
      assert.deepEqual(await player(page), at, 'the key that ended the pause was dropped');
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
      const page = await openGame(browser, env.server.url, `?seed=${SEED}`);
      await toLevel(page);
      await way.pause(page, browser);
      await page.waitForSelector('#paused:not([hidden])', { timeout: patient(5000) });
      assert.equal(await page.title(), 'Tarvolk - paused');
      const before = await stats(page);
      const frame = await canvasPixels(page);
      await sleep(1000);
      const still = await stats(page);
      assert.equal(still.presents, before.presents);
      assert.equal(still.sleeps.length, before.sleeps.length);
      assert.equal(Buffer.compare(Buffer.from(await canvasPixels(page)), Buffer.from(frame)), 0);
      await way.resume(page);
      await page.waitForSelector('#paused', { hidden: true, timeout: patient(5000) });
      const moving = await page.waitForFunction((n) => Module.tarvolkHost.stats.presents > n,
                                                { polling: 40, timeout: patient(5000) }, still.presents + 5)
        .then(() => true, () => false);
      assert.ok(moving, 'the balls move again');
      assert.match(await page.title(), /^Tarvolk: level 1, /, 'the title tells the level again');
    } finally {
      await browser.close();
    }
  });
}

test('a page opened in a hidden tab waits, paused, until it is shown', async () => {
  const browser = await freshBrowser();
  try {
    const page = await newPage(browser);
    const front = await newPage(browser);
    await front.bringToFront();
    await page.goto(`${env.server.url}?seed=${SEED}`);
    await page.waitForSelector('#paused:not([hidden])', { timeout: patient(15000) });
    const before = await stats(page);
    await sleep(1000);
    const still = await stats(page);
    assert.equal(still.presents, before.presents);
    assert.equal(still.firstPictureMs, -1, 'nothing but black was shown');
    await page.bringToFront();
    await front.close();
    await sleep(patient(300));
    assert.equal(await page.$eval('#paused', (p) => p.hidden), false, 'still paused once shown');
    await page.keyboard.press('Space');
    await waitForScreens(page, [env.screens.title.rgba, env.screens.help.rgba]);
  } finally {
    await browser.close();
  }
});

test('without its pictures the game says why and ends with status 2', async () => {
  const browser = await freshBrowser();
  try {
    const page = await newPage(browser);
    await page.setRequestInterception(true);
    page.on('request', (r) => (/\/tarvolk(-head)?\.pic$/.test(r.url()) ? r.respond({ status: 404, body: '' }) : r.continue()));
    await page.goto(`${env.server.url}?seed=${SEED}`);
    await page.waitForSelector('#again:not([hidden])', { timeout: patient(15000) });
    assert.equal(await page.evaluate(() => document.body.dataset.ended), '2');
    assert.match(await page.$eval('#console', (e) => e.textContent), /^tarvolk: Can't open pictures file$/m);
  } finally {
    await browser.close();
  }
});

// The page around the game: reaching its controls with the keyboard, its
// shape on phones and in small windows, what it says of the keys, its
// settings kept across a reload, the loading sign, the numbered screenshots.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { KnownDevices } from 'puppeteer-core';
import { newPage, openGame, patient, sleep, waitForScreens } from './harness.mjs';
import { SEED, env, freshBrowser, player, playerOnceMoved, profile, setUp, toLevel } from './game.mjs';

setUp();

test('Tab reaches every control with a visible focus; the canvas keeps the game keys', async () => {
  const browser = await freshBrowser();
  try {
    const page = await openGame(browser, env.server.url, `?seed=${SEED}`);
    await toLevel(page);
    assert.equal(await page.evaluate(() => document.activeElement.id), 'canvas');
    const controls = await page.$$eval('#bar button:not([hidden]), #bar input', (all) => all.map((c) => c.id));
    const reached = [];
    for (let i = 0; i < controls.length; ++i) {
      await page.keyboard.press('Tab');
      const focus = await page.evaluate(() => {
        const e = document.activeElement;
        const ring = getComputedStyle(e.matches('#own input') ? e.parentElement : e);
        return { id: e.id, ring: ring.outlineStyle !== 'none' && parseFloat(ring.outlineWidth) > 0 };
      });
      assert.ok(focus.ring, `${focus.id} shows its focus`);
      reached.push(focus.id);
    }
    for (const id of controls) assert.ok(reached.includes(id), `Tab never reached ${id}: ${reached}`);
    assert.equal(await page.evaluate(() => document.body.dataset.ended), undefined, 'Tab did not end the game');
    // Enter on a focused control is the control's: Mute, not the game's.
    await page.focus('#mute');
    await page.keyboard.press('Enter');
    assert.equal(await page.$eval('#mute', (b) => b.getAttribute('aria-pressed')), 'true');
    // Back on the picture, the arrows steer.
    await page.focus('#canvas');
    const start = await player(page);
    await page.keyboard.press('ArrowRight');
    const right = await playerOnceMoved(page, (at) => at.x > start.x + 8);
    assert.ok(right.x > start.x + 8, `right: ${JSON.stringify(right)}`);
  } finally {
    await browser.close();
  }
});

// The largest 4:3 picture in each window; nothing scrolls.
const SHAPES = [
  { name: 'phone on its side', device: 'iPhone 13 landscape', screen: [Math.floor(390 * 4 / 3), 390] },
  { name: 'phone upright', device: 'iPhone 13', screen: [390, 292] },
  { name: 'small window', viewport: { width: 320, height: 240 }, screen: [320, 240] },
];

for (const shape of SHAPES) {
  test(`${shape.name}: the picture takes the largest 4:3 area and nothing scrolls`, async () => {
    const browser = await freshBrowser();
    try {
      const page = await newPage(browser);
      if (shape.device) await page.emulate(KnownDevices[shape.device]);
      else await page.setViewport(shape.viewport);
      await page.goto(`${env.server.url}?seed=${SEED}`);
      const box = await page.$eval('#screen', (s) => [s.clientWidth, s.clientHeight]);
      assert.ok(Math.abs(box[0] - shape.screen[0]) <= 1 && Math.abs(box[1] - shape.screen[1]) <= 1,
                `screen ${box} wants ${shape.screen}`);
      const scrolls = await page.evaluate(() => {
        const d = document.scrollingElement;
        return d.scrollHeight > innerHeight || d.scrollWidth > innerWidth;
      });
      assert.equal(scrolls, false);
      if (shape.device) {
        for (const id of ['pause', 'break', 'screenshot', 'fullscreen']) {
          const r = await page.$eval(`#${id}`, (b) => b.getBoundingClientRect().toJSON());
          assert.ok(r.width > 0 && r.bottom <= page.viewport().height + 1, `${id} is in view: ${JSON.stringify(r)}`);
        }
      }
    } finally {
      await browser.close();
    }
  });
}

test('phone on its side: a swipe beside the picture steers and the pause button pauses', async () => {
  const browser = await freshBrowser();
  try {
    const page = await newPage(browser);
    await page.emulate(KnownDevices['iPhone 13 landscape']);
    await page.goto(`${env.server.url}?seed=${SEED}`);
    await toLevel(page);
    const start = await player(page);
    // Right of the picture, above the keys there.
    const screen = await (await page.$('#screen')).boundingBox();
    const x = screen.x + screen.width + 40, y = 12;
    await page.touchscreen.touchStart(x, y);
    await page.touchscreen.touchMove(x + 80, y);
    await page.touchscreen.touchEnd();
    const right = await playerOnceMoved(page, (at) => at.x > start.x + 8);
    assert.ok(right.x > start.x + 8, `right: ${JSON.stringify(right)}`);
    await page.tap('#pause');
    await page.waitForSelector('#paused:not([hidden])', { timeout: patient(5000) });
    await page.tap('#pause');
    await page.waitForSelector('#paused', { hidden: true, timeout: patient(5000) });
  } finally {
    await browser.close();
  }
});

test('a message leaves the game its size; the key line tells what the keys do; a heading names the page', async () => {
  const browser = await freshBrowser();
  try {
    const page = await openGame(browser, env.server.url, `?seed=${SEED}`);
    await page.setViewport({ width: 800, height: 600 });
    const size = () => page.evaluate(async () => {
      await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
      const s = document.getElementById('screen');
      return [s.clientWidth, s.clientHeight];
    });
    const before = await size();
    assert.ok(before[1] >= 440 && Math.abs(before[0] / before[1] - 4 / 3) < 0.01, `screen ${before}`);
    await page.evaluate(() => Module.tarvolkHost.notice('High scores not saved: ' + 'a long reason '.repeat(12)));
    assert.deepEqual(await size(), before);
    const keys = await page.$eval('#keys', (k) => k.textContent.replace(/\s+/g, ' '));
    assert.match(keys, /Esc gives up the whole game/);
    assert.doesNotMatch(keys, /leaves a level/);
    assert.match(keys, /F12 or the Screenshot button/);
    assert.match(keys, /beeps for a second, then ends the game/);
    assert.equal(await page.$eval('h1', (h) => h.textContent), 'Tarvolk');
  } finally {
    await browser.close();
  }
});

test('the loading sign shows until the first picture, and is calm under reduced motion', async () => {
  const browser = await freshBrowser();
  try {
    const page = await newPage(browser);
    page.errors = [];
    page.on('pageerror', (e) => page.errors.push(e.message));
    await page.emulateMediaFeatures([{ name: 'prefers-reduced-motion', value: 'reduce' }]);
    // What the sign did: up when the page was read, down when (since the
    // page began) the first picture showed.
    await page.evaluateOnNewDocument(() => {
      document.addEventListener('DOMContentLoaded', () => {
        const sign = document.getElementById('loading');
        window.signAtStart = !sign.hidden;
        window.signAnimation = getComputedStyle(sign.querySelector('.dots'), '::after').animationName;
        new MutationObserver(() => { if (sign.hidden) window.signDownMs ??= performance.now(); })
          .observe(sign, { attributes: true });
      });
    });
    await page.goto(`${env.server.url}?seed=${SEED}`);
    await waitForScreens(page, [env.screens.title.rgba, env.screens.help.rgba]);
    const sign = await page.evaluate(() => ({
      atStart: window.signAtStart, animation: window.signAnimation, downMs: window.signDownMs,
      firstPictureMs: Module.tarvolkHost.stats.firstPictureMs,
    }));
    assert.equal(sign.atStart, true, 'the sign is up from the start');
    assert.equal(sign.animation, 'none', 'no animation under reduced motion');
    assert.ok(sign.firstPictureMs > 0 && sign.downMs >= sign.firstPictureMs, JSON.stringify(sign));
    assert.equal(await page.$eval('#loading', (l) => l.hidden), true);
  } finally {
    await browser.close();
  }
});

test('even pixels, the sound and the mute are remembered across a reload', async () => {
  const browser = await freshBrowser();
  try {
    const page = await openGame(browser, env.server.url, `?seed=${SEED}`);
    await page.setViewport({ width: 1280, height: 800, deviceScaleFactor: 1 });
    await page.waitForFunction(() => Module.tarvolkHost && Module.tarvolkHost.running, { timeout: patient(15000) });
    await page.click('#integer');
    await page.click('#mute');
    await page.$eval('#volume', (v) => { v.value = '40'; v.dispatchEvent(new Event('input')); });
    await page.reload();
    await page.waitForFunction(() => Module.tarvolkHost && Module.tarvolkHost.running, { timeout: patient(15000) });
    const [w, h] = await page.$eval('#screen', (s) => [s.clientWidth, s.clientHeight]);
    // Whole device pixels for each of the game's: 3 wide, 4 tall at 1280x800.
    assert.equal(w % 320, 0, `width ${w}`);
    assert.equal(h % 200, 0, `height ${h}`);
    assert.equal(await page.$eval('#integer', (c) => c.checked), true);
    assert.equal(await page.$eval('#volume', (v) => v.value), '40');
    assert.equal(await page.$eval('#mute', (b) => b.getAttribute('aria-pressed')), 'true');
    assert.equal(await page.evaluate(() => Module.tarvolkHost.volume()), 0);
    await page.click('#mute');
    assert.equal(await page.evaluate(() => Module.tarvolkHost.volume()), 0.4);
  } finally {
    await browser.close();
  }
});

test('F12 on the picture saves a screenshot, and the numbers go on after a reload', async () => {
  const browser = await freshBrowser();
  const dir = profile('numbered');
  try {
    const page = await openGame(browser, env.server.url, `?seed=${SEED}`);
    const cdp = await page.browser().target().createCDPSession();
    await cdp.send('Browser.setDownloadBehavior',
                   { behavior: 'allow', downloadPath: dir, browserContextId: browser.id, eventsEnabled: true });
    const names = [];
    cdp.on('Browser.downloadWillBegin', (e) => names.push(e.suggestedFilename));
    const downloads = async (n) => {
      for (const end = Date.now() + patient(20000); names.length < n && Date.now() < end;) await sleep(40);
      assert.equal(names.length, n, `${n} downloads began`);
    };
    await page.waitForFunction(() => Module.tarvolkHost && Module.tarvolkHost.running, { timeout: patient(15000) });
    await page.click('#screenshot');
    await downloads(1);
    await page.reload();
    await page.waitForFunction(() => Module.tarvolkHost && Module.tarvolkHost.running, { timeout: patient(15000) });
    await page.focus('#canvas');
    const kept = await page.evaluate(() => {
      const e = new KeyboardEvent('keydown', { code: 'F12', key: 'F12', cancelable: true, bubbles: true });
      document.getElementById('canvas').dispatchEvent(e);
      return e.defaultPrevented;
    });
    assert.equal(kept, true, 'F12 on the picture is the page\'s');
    await downloads(2);
    assert.deepEqual(names, ['tarvolk-0001.png', 'tarvolk-0002.png']);
  } finally {
    await browser.close();
  }
});

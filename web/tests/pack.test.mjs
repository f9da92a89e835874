// A player's own images packed in the page: the same pictures file as
// `tarvolk-pics pack --screens default` makes of the same PNGs, played at
// once, round things round at 4:3; bad images refused with the reason and
// the pictures in use kept.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { execFileSync } from 'node:child_process';
import { existsSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { PICTURE_BYTES, SITE, openGame, patient, simulate, waitForScreens } from './harness.mjs';
import { PICTURES, SEED, env, freshBrowser, profile, setUp } from './game.mjs';
import { CIRCLE_INK, circle, photo } from './images.mjs';
import { writeRgbaPng } from './png.mjs';

setUp();

const PICS = process.env.TARVOLK_PICS || '';
const KEY = 0xA7;

function writeImage(dir, name, image) {
  const path = join(dir, name);
  writeRgbaPng(path, image.rgba, image.width, image.height);
  return path;
}

// Picture k of a pictures file: its six-bit palette and its pixels.
function pictureOf(file, k) {
  const at = k * PICTURE_BYTES;
  const palette = Uint8Array.from(file.subarray(at, at + 768), (b) => b ^ KEY);
  const pixels = Uint8Array.from(file.subarray(at + 768, at + PICTURE_BYTES), (b) => b ^ KEY);
  return { palette, pixels };
}

// Width and height on the screen's 320x200 pixels of the given 8-bit colour.
function extentOf({ palette, pixels }, rgb) {
  const six = rgb.map((v) => Math.floor((v * 63 + 127) / 255));
  let left = 320, right = -1, top = 200, bottom = -1;
  for (let i = 0; i < pixels.length; ++i) {
    const p = pixels[i] * 3;
    if (palette[p] !== six[0] || palette[p + 1] !== six[1] || palette[p + 2] !== six[2]) continue;
    const x = i % 320, y = Math.floor(i / 320);
    left = Math.min(left, x);
    right = Math.max(right, x);
    top = Math.min(top, y);
    bottom = Math.max(bottom, y);
  }
  return { width: right - left + 1, height: bottom - top + 1 };
}

// How far apart two pictures look, in the palette's steps of 0 to 63: on
// average and at most, over every pixel's red, green and blue.
function shownDifference(a, b) {
  let sum = 0, most = 0;
  for (let i = 0; i < a.pixels.length; ++i) {
    for (let c = 0; c < 3; ++c) {
      const d = Math.abs(a.palette[a.pixels[i] * 3 + c] - b.palette[b.pixels[i] * 3 + c]);
      sum += d;
      most = Math.max(most, d);
    }
  }
  return { mean: sum / (a.pixels.length * 3), most };
}

const storedPictures = (page) => page.evaluate(() => Array.from(Module.FS.readFile('/tarvolk/tarvolk.pic')));
const gameRunning = (page) =>
  page.waitForFunction(() => window.Module && Module.tarvolkHost && Module.tarvolkHost.running, { timeout: patient(15000) });

// A photo that fades out from left to right, down to nothing: its colours
// count by their alpha, which must come from the file as it stands.
function faded(width, height) {
  const image = photo(width, height, 3);
  for (let i = 0; i < width * height; ++i) image.rgba[i * 4 + 3] = 255 - Math.floor((i % width) * 256 / width);
  return image;
}

// The pixels are read out of the decoded image through a video frame, or,
// in a browser without VideoFrame, through a canvas.
const READ_WAYS = [
  { way: 'through a video frame', before: null },
  {
    way: 'through a canvas, where there is no VideoFrame',
    before: async (page) => {
      await page.setBypassServiceWorker(true);
      await page.setRequestInterception(true);
      page.on('request', async (r) => {
        if (!r.url().endsWith('/pack-worker.js')) return r.continue();
        const body = readFileSync(join(SITE, 'pack-worker.js'), 'utf8');
        r.respond({ contentType: 'text/javascript', body: `self.VideoFrame = undefined;\n${body}` });
      });
    },
  },
];

for (const { way, before } of READ_WAYS) {
  test(`images chosen in the page become the pictures file tarvolk-pics packs of them, read ${way}, played, circles round`, async () => {
    assert.ok(PICS && existsSync(PICS), 'TARVOLK_PICS names tarvolk-pics');
    const dir = profile('pack');
    // A drawing at 4:3, one far wider (cropped at the sides), a photo's worth
    // of colours (quantised and dithered), one so small it is warned of, and
    // one partly see-through.
    const images = [
      writeImage(dir, 'round.png', circle(640, 480, 150)),
      writeImage(dir, 'wide.png', circle(900, 300, 100)),
      writeImage(dir, 'photo.png', photo(1200, 900, 7)),
      writeImage(dir, 'tiny.png', circle(100, 80, 30)),
      writeImage(dir, 'faded.png', faded(800, 600)),
    ];
    const native = join(dir, 'native.pic');
    execFileSync(PICS, ['pack', '--screens', 'default', native, ...images], { stdio: 'ignore' });
    const expected = readFileSync(native);
    const screens = simulate({ pictures: native, seed: SEED, shots: { title: 1500, help: 3900 } });

    const browser = await freshBrowser();
    try {
      const page = await openGame(browser, env.server.url, `?seed=${SEED}`, before);
      await gameRunning(page);
      const input = await page.$('#pictures');
      await Promise.all([page.waitForNavigation({ timeout: patient(120000) }), input.uploadFile(...images)]);
      await gameRunning(page);
      const packed = Buffer.from(await storedPictures(page));
      assert.equal(packed.length, 8 * PICTURE_BYTES, 'three screens and five pictures');
      const opaque = 7 * PICTURE_BYTES;
      assert.ok(packed.subarray(0, opaque).equals(expected.subarray(0, opaque)),
                'the page packed the same bytes as tarvolk-pics of the opaque images');
      // The browser hands a see-through pixel's colour back a step off
      // (through premultiplied alpha), so the quantiser may choose another
      // palette: the picture must look the same, not be the same bytes.
      const { mean, most } = shownDifference(pictureOf(packed, 7), pictureOf(expected, 7));
      assert.ok(mean < 2 && most <= 12, `faded.png looks as tarvolk-pics packs it (off by ${mean.toFixed(2)} on average, ${most} at most)`);
      assert.match(await page.$eval('#message', (m) => m.textContent), /Warning: tiny\.png is small \(100 x 80\): enlarged 3\.2 times/);
      await waitForScreens(page, [screens.title.rgba, screens.help.rgba]);
      assert.deepEqual(page.errors, []);
    } finally {
      await browser.close();
    }
    // Shown at 4:3 a screen pixel is 1.2 times as tall as wide: a circle is
    // 1.2 times as many pixels wide as tall, cropped or not.
    for (const k of [3, 4]) {
      const { width, height } = extentOf(pictureOf(expected, k), CIRCLE_INK);
      assert.ok(Math.abs(width - 1.2 * height) <= 2, `picture ${k}: the circle is ${width} x ${height} pixels`);
    }
  });
}

// Each refused, with what the page says; nothing changes.
const BAD = [
  { files: ['good.png', 'empty.png'], says: /^Cannot use empty\.png: the file is empty\. The pictures in use stay/ },
  { files: ['notes.png', 'good.png'], says: /^Cannot use notes\.png: not a PNG, JPEG or BMP image\./ },
  { files: ['good.png', 'broken.png'], says: /^Cannot use broken\.png: cannot read the image \(the browser cannot decode it\)\./ },
  { files: ['good.png', 'mine.pic'], says: /^Choose images alone, or one pictures file\. The pictures in use stay\./ },
  { files: Array(998).fill('good.png'), says: /^Cannot use these images: 998 are more than a pictures file holds \(997 / },
];

test('bad images are refused with the reason and the pictures in use stay; dropped images are packed', async () => {
  const dir = profile('pack-bad');
  writeImage(dir, 'good.png', circle(400, 300, 80));
  writeFileSync(join(dir, 'empty.png'), '');
  writeFileSync(join(dir, 'notes.png'), 'not an image at all\n');
  const good = readFileSync(join(dir, 'good.png'));
  writeFileSync(join(dir, 'broken.png'), Buffer.concat([good.subarray(0, 40), Buffer.alloc(200, 0x55)]));
  writeFileSync(join(dir, 'mine.pic'), readFileSync(PICTURES));

  const browser = await freshBrowser();
  try {
    const page = await openGame(browser, env.server.url, `?seed=${SEED}`);
    await gameRunning(page);
    // The default set has come whole (the title shows from its head first).
    await page.waitForFunction(() => Module.tarvolkPictures.isThere('tarvolk.pic', -1), { timeout: patient(30000) });
    const before = await storedPictures(page);
    await page.evaluate(() => { window.sameDocument = true; });
    const input = await page.$('#pictures');
    for (const bad of BAD) {
      await page.evaluate(() => { document.getElementById('message').textContent = ''; });
      await input.uploadFile(...bad.files.map((f) => join(dir, f)));
      await page.waitForFunction(() => /^(Cannot|Choose)/.test(document.getElementById('message').textContent),
                                 { timeout: patient(60000) });
      assert.match(await page.$eval('#message', (m) => m.textContent), bad.says);
      assert.equal(await page.evaluate(() => Module.tarvolkHost.ownPictures()), false, 'nothing kept');
      assert.equal(await page.$eval('#pack-progress', (p) => p.hidden).catch(() => true), true, 'no progress left');
    }
    assert.equal(await page.evaluate(() => window.sameDocument), true, 'the game went on');
    assert.deepEqual(await storedPictures(page), before);

    // Dropped on the page, as from a file manager.
    await Promise.all([
      page.waitForNavigation({ timeout: patient(120000) }),
      page.evaluate((b64) => {
        const bytes = Uint8Array.from(atob(b64), (c) => c.charCodeAt(0));
        const drop = new DataTransfer();
        drop.items.add(new File([bytes], 'dropped.png', { type: 'image/png' }));
        document.getElementById('screen').dispatchEvent(new DragEvent('drop', { dataTransfer: drop, bubbles: true, cancelable: true }));
      }, good.toString('base64')),
    ]);
    await gameRunning(page);
    const kept = await storedPictures(page);
    assert.equal(kept.length, 4 * PICTURE_BYTES);
    assert.equal(await page.evaluate(() => Module.tarvolkHost.ownPictures()), true);
  } finally {
    await browser.close();
  }
});

// The web edition's figures in headless Chromium (software rendering, an
// 800x600 page), printed as key=value lines for bench/sections/web.sh:
//
//   node bench/web.mjs SITE [SECONDS] [load]
//
// SITE is a folder made by scripts/build-web. Each case runs in a browser of
// its own. The CPU figures add up every process of the browser over SECONDS
// (default 20) of the same page. With `load` only the page's loading is
// measured.
import { readFileSync, readdirSync, rmSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { gzipSync } from 'node:zlib';
import { launch, scratchDir, sleep, startServer } from '../web/tests/harness.mjs';

const site = resolve(process.argv[2] || 'build/web-site');
const seconds = Number(process.argv[3] || 20);
const loadOnly = process.argv[4] === 'load';
const TICK_MS = 30;

const out = (key, value) => console.log(`${key}=${value}`);
const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length ? (s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2) : NaN;
};

// User and system CPU seconds of a process and all its descendants.
function treeCpu(root) {
  const hz = 100;  // Linux's USER_HZ
  const procs = new Map();
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = readFileSync(`/proc/${name}/stat`, 'latin1');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      procs.set(Number(name), { ppid: Number(fields[1]), cpu: (Number(fields[11]) + Number(fields[12])) / hz });
    } catch { /* gone meanwhile */ }
  }
  let total = 0;
  const inTree = (pid) => {
    for (let p = pid; p > 1; p = procs.get(p)?.ppid ?? 0) if (p === root) return true;
    return false;
  };
  for (const [pid, p] of procs) if (inTree(pid)) total += p.cpu;
  return total;
}

async function cpuShare(browser, secondsLong) {
  const pid = browser.process().pid;
  const c0 = treeCpu(pid);
  const t0 = performance.now();
  await sleep(secondsLong * 1000);
  const c1 = treeCpu(pid);
  return (100 * (c1 - c0)) / ((performance.now() - t0) / 1000);
}

const firstPicture = async (page) => {
  await page.waitForFunction(
    () => window.Module && Module.tarvolkHost && Module.tarvolkHost.stats.firstPictureMs > 0,
    { polling: 20, timeout: 20000 });
  return page.evaluate(() => Module.tarvolkHost.stats.firstPictureMs);
};

// What came over the network for the requests made before the first picture
// (headers and bodies as sent, compressed or not): those still under way
// then count whole, those begun after it not at all.
const bytesBefore = (page, ms) => page.evaluate((ms) => {
  const entries = [...performance.getEntriesByType('navigation'), ...performance.getEntriesByType('resource')];
  return entries.filter((e) => e.startTime < ms).reduce((sum, e) => sum + e.transferSize, 0);
}, ms);

// A browser just started works for some seconds (over a core here): the
// cases begin once a second of it costs under 5% of a core, or after 30 s.
async function settled(browser) {
  for (let tries = 0; tries < 30; ++tries) {
    if ((await cpuShare(browser, 1)) < 5) return;
  }
  console.error('web.mjs: the browser never settled; measuring anyway');
}

// Every case in a browser of its own, closed after it: work that a closed
// context leaves running would count in the next case's figure. A profile
// given is kept; a fresh one is removed afterwards.
async function inBrowser(profile, work, { settle = true } = {}) {
  const dir = profile ?? scratchDir('bench');
  const browser = await launch(dir);
  try {
    if (settle) await settled(browser);
    return await work(browser);
  } finally {
    await browser.close();
    if (!profile) rmSync(dir, { recursive: true, force: true });
  }
}

// The CPU share of a fresh browser showing url, from settle ms after it
// loaded (and, for the game, after its first picture).
const pageCpu = (url, settle) => inBrowser(null, async (browser) => {
  const page = await browser.newPage();
  await page.goto(url);
  if (url !== 'about:blank') await firstPicture(page);
  await sleep(settle);
  return cpuShare(browser, seconds);
});

// Packing a player's photos in the page, the packer's loading included: 24
// JPEGs of 12 megapixels (gradients under noise) made in the page first. The
// time, and the CPU time of all the browser's processes meanwhile.
const PHOTOS = 24;
const packPhotos = (url) => inBrowser(null, async (browser) => {
  const page = await browser.newPage();
  await page.goto(url);
  await firstPicture(page);
  await page.evaluate(async (count) => {
    const w = 4000, h = 3000;
    window.photos = [];
    for (let n = 0; n < count; ++n) {
      const canvas = new OffscreenCanvas(w, h);
      const context = canvas.getContext('2d');
      const image = context.createImageData(w, h);
      const d = image.data;
      for (let y = 0, i = 0; y < h; ++y) {
        for (let x = 0; x < w; ++x, i += 4) {
          const noise = (Math.random() - 0.5) * 40;
          d[i] = 255 * (0.5 + 0.5 * Math.sin(n + 3 * x / w)) + noise;
          d[i + 1] = 255 * y / h + noise;
          d[i + 2] = 255 * (1 - x * y / (w * h)) - noise;
          d[i + 3] = 255;
        }
      }
      context.putImageData(image, 0, 0);
      const blob = await canvas.convertToBlob({ type: 'image/jpeg', quality: 0.9 });
      window.photos.push(new File([blob], `photo-${n}.jpg`, { type: 'image/jpeg' }));
    }
  }, PHOTOS);
  // The making of the photos left a gigabyte of garbage: collected first.
  const cdp = await page.createCDPSession();
  await cdp.send('HeapProfiler.collectGarbage');
  await sleep(2000);
  const cpu0 = treeCpu(browser.process().pid);
  const result = await page.evaluate(async () => {
    const t0 = performance.now();
    const packed = await window.tarvolkPack.pack(window.photos, () => {});
    return { ms: performance.now() - t0, pictures: packed.bytes.length / 64768 };
  });
  return { ...result, cpu: treeCpu(browser.process().pid) - cpu0 };
});

const server = await startServer(site);
try {
  // Download size: what a first visit transfers apart from the pictures.
  const js = readFileSync(join(site, 'tarvolk.js'));
  const wasm = readFileSync(join(site, 'tarvolk.wasm'));
  out('gzip_kb', ((gzipSync(js, { level: 9 }).length + gzipSync(wasm, { level: 9 }).length) / 1024).toFixed(1));
  // The same with the packer of own images, loaded only when a player packs.
  const packer = ['pack.js', 'pack-worker.js', 'tarvolk-pack.js', 'tarvolk-pack.wasm']
    .map((name) => gzipSync(readFileSync(join(site, name)), { level: 9 }).length)
    .reduce((a, b) => a + b, 0);
  out('packer_gzip_kb', (packer / 1024).toFixed(1));
  out('all_code_gzip_kb', ((gzipSync(js, { level: 9 }).length + gzipSync(wasm, { level: 9 }).length + packer) / 1024).toFixed(1));

  // Navigation to the first picture, a first visit: a fresh browser and
  // profile each time.
  const firsts = [];
  const sent = [];
  for (let i = 0; i < 10; ++i) {
    firsts.push(await inBrowser(null, async (browser) => {
      const page = await browser.newPage();
      await page.goto(`${server.url}?seed=1`, { waitUntil: 'domcontentloaded' });
      const ms = await firstPicture(page);
      // Requests end after it too: counted once the page has loaded.
      await page.waitForFunction(() => document.readyState === 'complete', { timeout: 20000 });
      sent.push(await bytesBefore(page, ms));
      return ms;
    }));
  }
  out('first_picture_median_ms', median(firsts).toFixed(0));
  out('first_picture_max_ms', Math.max(...firsts).toFixed(0));
  out('bytes_before_first_picture_kb', (median(sent) / 1024).toFixed(0));

  // The same offline, a returning player: one visit online keeps the build
  // in the service worker; then a new start of the browser on that profile,
  // with its own server gone and the browser offline.
  const offline = [];
  for (let i = 0; i < 10; ++i) {
    const profile = scratchDir('bench-offline');
    const own = await startServer(site);
    const url = `${own.url}?seed=1`;
    try {
      await inBrowser(profile, async (browser) => {
        const page = await browser.newPage();
        await page.goto(url);
        await firstPicture(page);
        await page.evaluate(() => navigator.serviceWorker.ready);
      }, { settle: false });
    } finally {
      own.stop();
    }
    try {
      offline.push(await inBrowser(profile, async (browser) => {
        const page = await browser.newPage();
        await page.setOfflineMode(true);
        const answer = await page.goto(url, { waitUntil: 'domcontentloaded' });
        if (!answer?.fromServiceWorker()) throw new Error('offline, the page did not come from the service worker');
        return firstPicture(page);
      }));
    } finally {
      rmSync(profile, { recursive: true, force: true });
    }
  }
  out('offline_first_picture_median_ms', median(offline).toFixed(0));
  out('offline_first_picture_max_ms', Math.max(...offline).toFixed(0));

  if (!loadOnly) {
    // For reference: a browser showing a blank page.
    out('blank_cpu_percent', (await pageCpu('about:blank', 2000)).toFixed(2));

    // Waiting on the help picture, past the title's 2 s and both fades.
    out('help_cpu_percent', (await pageCpu(`${server.url}?seed=1`, 5000)).toFixed(2));

    // Playing level 1: a key on the title goes straight to it; the player
    // stands ashore while the balls move, so every tick changes the frame. The
    // page stays open until its sleeps are read.
    await inBrowser(null, async (browser) => {
      const page = await browser.newPage();
      await page.goto(`${server.url}?seed=1`);
      await firstPicture(page);
      await sleep(1000);
      await page.keyboard.press('Space');
      await sleep(3000);
      const since = await page.evaluate(() => performance.now());
      const presents = () => page.evaluate(() => Module.tarvolkHost.stats.presents);
      const presentsBefore = await presents();
      out('play_cpu_percent', (await cpuShare(browser, seconds)).toFixed(2));
      out('play_presents', (await presents()) - presentsBefore);
      const sleeps = await page.evaluate(() => Module.tarvolkHost.stats.sleeps);
      const starts = [];
      for (let i = 0; i < sleeps.length; i += 2) if (sleeps[i] >= since && sleeps[i + 1] === TICK_MS) starts.push(sleeps[i]);
      const periods = starts.slice(1).map((t, i) => t - starts[i]).filter((d) => d < 100);
      out('tick_median_ms', median(periods).toFixed(2));
      out('ticks_measured', periods.length);
    });

    const packing = await packPhotos(`${server.url}?seed=1`);
    if (packing.pictures !== PHOTOS + 3) throw new Error(`the packed set holds ${packing.pictures} pictures`);
    out('pack_photos_ms', packing.ms.toFixed(0));
    out('pack_photos_cpu_s', packing.cpu.toFixed(1));
  }
} finally {
  server.stop();
}

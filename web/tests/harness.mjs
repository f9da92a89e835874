// What the browser tests share: the local server, Chromium, the simulator's
// expected screens, and reading the canvas back.
//
// Environment: TARVOLK_WEB_SITE (the folder scripts/build-web made),
// TARVOLK_SIM (tarvolk-sim), CHROMIUM (default /usr/bin/chromium).
import { spawn, execFileSync } from 'node:child_process';
import { copyFileSync, existsSync, mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import puppeteer from 'puppeteer-core';
import { readPng, writeRgbaPng } from './png.mjs';

export const SITE = resolve(process.env.TARVOLK_WEB_SITE || 'site');
export const SIM = process.env.TARVOLK_SIM || '';
export const CHROMIUM = process.env.CHROMIUM || '/usr/bin/chromium';
export const PICTURE_BYTES = 768 + 64000;
const SERVER = new URL('../serve.mjs', import.meta.url).pathname;

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// How much longer than on a quiet machine anything may take:
// TARVOLK_TEST_SLACK as ./test sets it, else the factor of the configure.
function readSlack() {
  const s = process.env.TARVOLK_TEST_SLACK ?? process.env.TARVOLK_TEST_SLACK_DEFAULT ?? '1';
  // A typo must not quietly shorten every limit.
  if (!/^[1-9][0-9]{0,5}$/.test(s)) throw new Error(`TARVOLK_TEST_SLACK must be a whole number from 1 up, not '${s}'`);
  return Number(s);
}
export const SLACK = readSlack();

// A limit of ms on a quiet machine, stretched.
export const patient = (ms) => ms * SLACK;

// The promise's value, or a failure naming what did not happen within ms.
export function within(promise, ms, what) {
  let timer;
  const late = new Promise((ok, fail) => { timer = setTimeout(() => fail(new Error(`${what} within ${ms} ms`)), ms); });
  return Promise.race([promise, late]).finally(() => clearTimeout(timer));
}

export function scratchDir(name) {
  return mkdtempSync(join(tmpdir(), `tarvolk-web-${name}-`));
}

// The local server on a free loopback port; stopped by its process id.
export async function startServer(root = SITE) {
  const child = spawn(process.execPath, [SERVER, root, '--port', '0'], { stdio: ['ignore', 'pipe', 'inherit'] });
  const url = await new Promise((ok, fail) => {
    const timer = setTimeout(() => fail(new Error('the server did not start')), patient(10000));
    child.stdout.once('data', (d) => { clearTimeout(timer); ok(String(d).trim()); });
    child.once('exit', (code) => fail(new Error(`the server ended with ${code}`)));
  });
  return {
    url,
    stop() {
      try { process.kill(child.pid, 'SIGTERM'); } catch { /* already gone */ }
    },
    // Gone at once with every connection it had, as a server that crashed:
    // a stopped one may still answer on a connection the browser kept open.
    kill() {
      if (child.exitCode !== null || child.signalCode !== null) return Promise.resolve();
      const gone = new Promise((resolve) => child.once('exit', resolve));
      try { process.kill(child.pid, 'SIGKILL'); } catch { /* already gone */ }
      return gone;
    },
  };
}

// Debian's Chromium, headless, on its own profile folder (kept across a
// restart when the same folder is given again). It reaches no network.
export async function launch(profile) {
  return puppeteer.launch({
    executablePath: CHROMIUM,
    timeout: patient(30000),
    protocolTimeout: patient(180000),
    headless: true,
    userDataDir: profile,
    defaultViewport: { width: 800, height: 600 },
    args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
           '--disable-background-networking', '--disable-component-update', '--disable-sync',
           '--disable-default-apps', '--autoplay-policy=no-user-gesture-required',
           // A page in a hidden tab is still hidden to the game; only its
           // process is not put behind the others, so that on a busy machine
           // it starts as soon as a page in front would.
           '--disable-renderer-backgrounding'],
  });
}

// A blank page whose waits without a limit of their own get a stretched one.
export async function newPage(browser) {
  const page = await browser.newPage();
  page.setDefaultTimeout(patient(30000));
  return page;
}

// A page of the game; what it asked the network for, its errors, what it
// wrote on its console and the requests that failed are kept. `before`, if
// given, is run on the page before it is opened.
export async function openGame(browser, url, query = '', before = null) {
  const page = await newPage(browser);
  page.requests = [];
  page.errors = [];
  page.notes = [];
  page.on('request', (r) => page.requests.push(r.url()));
  page.on('pageerror', (e) => page.errors.push(e.message));
  page.on('console', (m) => page.notes.push(`console: ${m.text()}`));
  page.on('requestfailed', (r) => page.notes.push(`request failed: ${r.url()} (${r.failure()?.errorText})`));
  page.on('response', (r) => { if (!r.ok()) page.notes.push(`response ${r.status()}: ${r.url()}`); });
  if (before) await before(page);
  await page.goto(url + query);
  return page;
}

// Runs tarvolk-sim in a folder of its own with the given pictures file (and
// table, if any); returns the shots, read back, by name.
export function simulate({ pictures, table = null, keys = [], shots = {}, seed = 1, limit }) {
  if (!SIM || !existsSync(SIM)) throw new Error('TARVOLK_SIM does not name tarvolk-sim');
  const dir = scratchDir('sim');
  try {
    copyFileSync(pictures, join(dir, 'tarvolk.pic'));
    if (table) writeFileSync(join(dir, 'tarvolk.dat'), table);
    writeFileSync(join(dir, 'keys.txt'), keys.join('\n') + '\n');
    const args = ['--seed', String(seed), '--keys', 'keys.txt'];
    let last = 0;
    for (const [name, ms] of Object.entries(shots)) {
      args.push('--shot', `${ms}:${name}.png`);
      last = Math.max(last, ms);
    }
    args.push('--limit', String(limit ?? last + 1000));
    try {
      execFileSync(SIM, args, { cwd: dir, stdio: 'ignore' });
    } catch (e) {
      if (e.status !== 124) throw e;  // 124: the limit, as planned
    }
    const out = {};
    for (const name of Object.keys(shots)) out[name] = readPng(join(dir, `${name}.png`));
    return out;
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

// Installs in the page a comparison of the screen with expected screens,
// over rows first to end: which one it shows (-1: none) and how far it is
// from the first.
async function expect(page, screens, [first, end]) {
  await page.evaluate((b64s, first, end) => {
    const wants = b64s.map((b64) => {
      const s = atob(b64);
      const want = new Uint8Array(s.length);
      for (let i = 0; i < s.length; ++i) want[i] = s.charCodeAt(i);
      return want;
    });
    const differences = (got, want) => {
      let n = 0;
      for (let i = first * 1280; i < end * 1280; ++i) if (got[i] !== want[i]) ++n;
      return n;
    };
    window.__shown = () => {
      if (!window.Module || !Module.tarvolkHost) return -1;
      const got = Module.tarvolkHost.screenPixels();
      return wants.findIndex((want) => differences(got, want) === 0);
    };
    window.__differences = () => differences(Module.tarvolkHost.screenPixels(), wants[0]);
  }, screens.map((rgba) => Buffer.from(rgba).toString('base64')), first, end);
}

// Where the screens the tests could not find go, for a look.
const SHOTS = process.env.TARVOLK_WEB_FAILED_SHOTS || join(tmpdir(), 'tarvolk-web-failed');

// Waits until the screen shows one of the expected screens exactly and says
// which; fails with the count of bytes that differ from the first, the
// screen as it stood kept as a PNG.
export async function waitForScreens(page, screens, { timeout = 15000, rows = [0, 200] } = {}) {
  await expect(page, screens, rows);
  try {
    const found = await page.waitForFunction(() => {
      const i = window.__shown();
      return i >= 0 ? i + 1 : 0;
    }, { polling: 40, timeout: patient(timeout) });
    return (await found.jsonValue()) - 1;
  } catch (e) {
    const n = await page.evaluate(() => window.__differences()).catch(() => -1);
    mkdirSync(SHOTS, { recursive: true });
    const file = join(SHOTS, `screen-${Date.now()}.png`);
    writeRgbaPng(file, await canvasPixels(page).catch(() => new Uint8Array(320 * 200 * 4)), 320, 200);
    const notes = [...page.errors, ...(page.notes || [])].slice(-10).join('; ');
    throw new Error(`the screen never showed what was expected (${n} bytes differ at the end; it is in ${file})` +
                    (notes ? `; the page said: ${notes}` : ''));
  }
}

export async function waitForScreen(page, rgba, options) {
  await waitForScreens(page, [rgba], options);
}

// The canvas as RGBA bytes.
export async function canvasPixels(page) {
  const b64 = await page.evaluate(() => {
    const d = Module.tarvolkHost.screenPixels();
    let s = '';
    for (let i = 0; i < d.length; i += 8192) s += String.fromCharCode.apply(null, d.subarray(i, i + 8192));
    return btoa(s);
  });
  return new Uint8Array(Buffer.from(b64, 'base64'));
}

// The centre of the pixels of one colour in the field (below the status line).
export function centreOf(rgba, [r, g, b], top = 12) {
  let n = 0, sx = 0, sy = 0;
  for (let y = top; y < 200; ++y) {
    for (let x = 0; x < 320; ++x) {
      const i = (y * 320 + x) * 4;
      if (rgba[i] === r && rgba[i + 1] === g && rgba[i + 2] === b) { ++n; sx += x; sy += y; }
    }
  }
  return n ? { x: sx / n, y: sy / n, n } : null;
}

export function paletteEntry(image, index) {
  return [image.palette[index * 3], image.palette[index * 3 + 1], image.palette[index * 3 + 2]];
}

// The stats the backend keeps for the benchmarks.
export function stats(page) {
  return page.evaluate(() => {
    const s = Module.tarvolkHost.stats;
    return { presents: s.presents, firstPictureMs: s.firstPictureMs, sleeps: s.sleeps.slice() };
  });
}

// What the replays' browser tests share: the simulator on a replay, and the
// page's replays as a test looks at them.
import { spawnSync } from 'node:child_process';
import { copyFileSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { SIM, patient } from './harness.mjs';
import { PICTURES } from './game.mjs';

// Runs tarvolk-sim in a folder holding the site's pictures; its report.
export function sim(dir, args) {
  copyFileSync(PICTURES, join(dir, 'tarvolk.pic'));
  const run = spawnSync(SIM, [...args, '--report', 'report.json'], { cwd: dir, encoding: 'utf8' });
  return { status: run.status, stderr: run.stderr, report: JSON.parse(readFileSync(join(dir, 'report.json'), 'utf8')) };
}

// The game of the page as the replays hear it: its last level, score, lives.
export const lastHeard = (page) => page.evaluate(() => Module.tarvolkReplays.current().last);

// The page's game (or replay) has ended: its status.
export async function ended(page, timeout = 60000) {
  const h = await page.waitForFunction(() => document.body.dataset.ended, { timeout: patient(timeout), polling: 50 });
  return Number(await h.jsonValue());
}

// This load's game kept (its recording has begun).
export async function keptNow(page) {
  await page.waitForFunction(() => Module.tarvolkReplays && Module.tarvolkHost.running, { timeout: patient(15000) });
  await page.waitForFunction(async () => {
    await Module.tarvolkReplays.keep();
    return (await Module.tarvolkReplays.list()).some((r) => r.playing);
  }, { timeout: patient(15000), polling: 100 });
}

// The ids of the replays' own database.
export async function keptIds(page) {
  return page.evaluate(() => new Promise((ok) => {
    const open = indexedDB.open('tarvolk-replays');
    open.onsuccess = () => {
      const keys = open.result.transaction('replays').objectStore('replays').getAllKeys();
      keys.onsuccess = () => ok(keys.result);
    };
  }));
}

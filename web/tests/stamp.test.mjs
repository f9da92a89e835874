// The build's stamp on the service worker: the same site is named alike, any
// change to any file renames it, and what cannot be stamped is refused.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { spawnSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { scratchDir } from './harness.mjs';

const STAMP = new URL('../sw-stamp.mjs', import.meta.url).pathname;
const TEMPLATE = new URL('../sw.js', import.meta.url).pathname;

function stamp(site, template = TEMPLATE) {
  const run = spawnSync(process.execPath, [STAMP, template, site], { encoding: 'utf8' });
  return { status: run.status, says: run.stderr.trim() };
}
const stamped = (site) => {
  const text = readFileSync(join(site, 'sw.js'), 'utf8');
  return { build: /^const BUILD = '(.*)';$/m.exec(text)[1], files: JSON.parse(/^const FILES = (.*);$/m.exec(text)[1]) };
};

function site() {
  const dir = scratchDir('stamp');
  writeFileSync(join(dir, 'index.html'), '<p>page</p>\n');
  mkdirSync(join(dir, 'icons'));
  writeFileSync(join(dir, 'icons', 'a.png'), 'png');
  writeFileSync(join(dir, '.hidden'), 'not served as the site');
  return dir;
}

test('the stamp names every file with its digest, and the build by all of them', () => {
  const dir = site();
  try {
    assert.equal(stamp(dir).status, 0);
    const first = stamped(dir);
    assert.deepEqual(Object.keys(first.files), ['icons/a.png', 'index.html']);
    assert.equal(first.files['index.html'], createHash('sha256').update('<p>page</p>\n').digest('hex'));
    // Stamped again, from the template or from the stamped worker itself.
    assert.equal(stamp(dir).status, 0);
    assert.equal(stamped(dir).build, first.build);
    assert.equal(stamp(dir, join(dir, 'sw.js')).status, 0);
    assert.equal(stamped(dir).build, first.build);
    const changes = [
      () => writeFileSync(join(dir, 'icons', 'a.png'), 'png2'),
      () => writeFileSync(join(dir, 'new.js'), ''),
    ];
    const names = new Set([first.build]);
    for (const change of changes) {
      change();
      assert.equal(stamp(dir).status, 0);
      names.add(stamped(dir).build);
    }
    assert.equal(names.size, 1 + changes.length, 'every change names a new build');
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
});

test('a site or a worker that cannot be stamped is refused with a message', () => {
  const dir = site();
  const other = scratchDir('stamp-template');
  try {
    writeFileSync(join(other, 'plain.js'), '// no place for a stamp\n');
    const cases = [
      [join(dir, 'missing'), TEMPLATE, /^sw-stamp: .*no such file or directory/i],
      [other, TEMPLATE, /holds no index\.html/],
      [dir, join(other, 'plain.js'), /plain\.js has no place for the build's name and files/],
    ];
    for (const [where, template, says] of cases) {
      const got = stamp(where, template);
      assert.equal(got.status, 1, where);
      assert.match(got.says, says);
    }
    assert.equal(spawnSync(process.execPath, [STAMP, dir]).status, 64, 'a missing argument is a usage error');
  } finally {
    rmSync(dir, { recursive: true, force: true });
    rmSync(other, { recursive: true, force: true });
  }
});

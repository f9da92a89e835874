// Writes a built site's sw.js: the worker TEMPLATE (web/sw.js) with the
// build's name and the SHA-256 of each file of the site, so that the service
// worker keeps exactly this build and a changed build, however small the
// change, replaces it. The TEMPLATE may be the site's sw.js itself.
//
//   node web/sw-stamp.mjs TEMPLATE SITE
import { createHash } from 'node:crypto';
import { readdirSync, readFileSync, renameSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

const [templateFile, site] = process.argv.slice(2);
if (!site || process.argv.length > 4) {
  console.error('usage: node web/sw-stamp.mjs TEMPLATE SITE');
  process.exit(64);
}
const WORKER = 'sw.js';

// The site's files by their names in URLs, dot files and the worker aside.
function filesOf(dir, prefix = '') {
  const names = [];
  for (const entry of readdirSync(join(dir, prefix), { withFileTypes: true })) {
    const name = prefix + entry.name;
    if (entry.name.startsWith('.') || name === WORKER) continue;
    if (entry.isDirectory()) names.push(...filesOf(dir, name + '/'));
    else if (entry.isFile()) names.push(name);
  }
  return names.sort();
}

function stamp() {
  const files = {};
  for (const name of filesOf(site)) files[name] = createHash('sha256').update(readFileSync(join(site, name))).digest('hex');
  if (!files['index.html']) throw new Error(`${site} holds no index.html`);
  const worker = join(site, WORKER);
  const template = readFileSync(templateFile, 'utf8');
  const BUILD_LINE = /^const BUILD = .*;$/m;
  const FILES_LINE = /^const FILES = .*;$/m;
  if (!BUILD_LINE.test(template) || !FILES_LINE.test(template)) {
    throw new Error(`${templateFile} has no place for the build's name and files`);
  }
  // Named by the worker as unstamped, so that stamping again names it alike.
  const unstamped = template.replace(BUILD_LINE, "const BUILD = 'unstamped';").replace(FILES_LINE, 'const FILES = {};');
  const build = createHash('sha256').update(JSON.stringify(files)).update(unstamped).digest('hex').slice(0, 16);
  const text = unstamped.replace(BUILD_LINE, `const BUILD = '${build}';`)
    .replace(FILES_LINE, () => `const FILES = ${JSON.stringify(files)};`);
  const fresh = join(site, '.sw.js.new');
  writeFileSync(fresh, text);
  renameSync(fresh, worker);
  return build;
}

try {
  console.log(`sw-stamp: build ${stamp()}`);
} catch (e) {
  console.error(`sw-stamp: ${e.message}`);
  process.exit(1);
}

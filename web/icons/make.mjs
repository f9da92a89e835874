// Makes the web edition's icons: the application's icon as tarvolk-icon
// draws it for the desktop, and, for the launchers that cut their own shape
// out of a full square ("maskable"), the setting sun of the title picture
// from the simulator's shot of it.
//
//   node web/icons/make.mjs TARVOLK_SIM TARVOLK_ICON PICTURES_FILE
//
// Writes icon-SIZE.png and maskable-SIZE.png beside this script.
import { execFileSync } from 'node:child_process';
import { copyFileSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { readPng, writeRgbaPng } from '../tests/png.mjs';

const args = process.argv.slice(2);
if (args.length !== 3) {
  console.error('usage: node web/icons/make.mjs TARVOLK_SIM TARVOLK_ICON PICTURES_FILE');
  process.exit(64);
}
const [sim, icon, pictures] = args.map((a) => resolve(a));
// The sun, the mountains and the grid, clear of the name above and the line
// below.
const CROP = { x: 112, y: 86, size: 96 };
const SIZES = [192, 512];

function titleShot() {
  const dir = mkdtempSync(join(tmpdir(), 'tarvolk-icons-'));
  try {
    copyFileSync(pictures, join(dir, 'tarvolk.pic'));
    try {
      // The title has faded in at 1.5 s; the run is cut short after it.
      execFileSync(sim, ['--seed', '1', '--shot', '1500:title.png', '--limit', '1600'], { cwd: dir, stdio: 'ignore' });
    } catch (e) {
      if (e.status !== 124) throw e;  // 124: the limit, as planned
    }
    return readPng(join(dir, 'title.png'));
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

// Scales the square by area: each pixel made is the mean of what it covers.
function scaled(image, size) {
  const out = new Uint8Array(size * size * 4);
  const step = CROP.size / size;
  for (let y = 0; y < size; ++y) {
    for (let x = 0; x < size; ++x) {
      const sum = [0, 0, 0];
      let weight = 0;
      for (let sy = Math.floor(y * step); sy < Math.ceil((y + 1) * step); ++sy) {
        const wy = Math.min(sy + 1, (y + 1) * step) - Math.max(sy, y * step);
        for (let sx = Math.floor(x * step); sx < Math.ceil((x + 1) * step); ++sx) {
          const w = wy * (Math.min(sx + 1, (x + 1) * step) - Math.max(sx, x * step));
          const i = ((CROP.y + sy) * image.width + CROP.x + sx) * 4;
          for (let k = 0; k < 3; ++k) sum[k] += w * image.rgba[i + k];
          weight += w;
        }
      }
      const o = (y * size + x) * 4;
      for (let k = 0; k < 3; ++k) out[o + k] = Math.round(sum[k] / weight);
      out[o + 3] = 255;
    }
  }
  return out;
}

const title = titleShot();
for (const size of SIZES) {
  const here = (name) => new URL(name, import.meta.url).pathname;
  execFileSync(icon, [String(size), here(`icon-${size}.png`)], { stdio: 'inherit' });
  writeRgbaPng(here(`maskable-${size}.png`), scaled(title, size), size, size);
  console.log(`make: icon-${size}.png, maskable-${size}.png`);
}

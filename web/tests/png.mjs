// Reads the 8-bit indexed PNGs that tarvolk-sim --shot writes.
import { readFileSync } from 'node:fs';
import { inflateSync } from 'node:zlib';

// { width, height, indices (Uint8Array), palette (Uint8Array, RGB), rgba (Uint8Array) }
export function readIndexedPng(path) {
  const bytes = readFileSync(path);
  const signature = [137, 80, 78, 71, 13, 10, 26, 10];
  if (!signature.every((b, i) => bytes[i] === b)) throw new Error(`${path}: not a PNG`);
  let width = 0, height = 0, palette = null;
  const data = [];
  for (let at = 8; at < bytes.length;) {
    const length = bytes.readUInt32BE(at);
    const type = bytes.toString('latin1', at + 4, at + 8);
    const body = bytes.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      if (body[8] !== 8 || body[9] !== 3 || body[12] !== 0) throw new Error(`${path}: not 8-bit indexed`);
    } else if (type === 'PLTE') {
      palette = new Uint8Array(body);
    } else if (type === 'IDAT') {
      data.push(body);
    }
    at += 12 + length;
  }
  if (!palette) throw new Error(`${path}: no palette`);
  const raw = inflateSync(Buffer.concat(data));
  const indices = new Uint8Array(width * height);
  const previous = new Uint8Array(width);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (width + 1)];
    const row = raw.subarray(y * (width + 1) + 1, (y + 1) * (width + 1));
    const out = indices.subarray(y * width, (y + 1) * width);
    for (let x = 0; x < width; ++x) {
      const a = x > 0 ? out[x - 1] : 0, b = previous[x], c = x > 0 ? previous[x - 1] : 0;
      let v = row[x];
      if (filter === 1) v += a;
      else if (filter === 2) v += b;
      else if (filter === 3) v += (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      out[x] = v & 0xFF;
    }
    previous.set(out);
  }
  const rgba = new Uint8Array(width * height * 4);
  for (let i = 0; i < indices.length; ++i) {
    const p = indices[i] * 3;
    rgba[i * 4] = palette[p] ?? 0;
    rgba[i * 4 + 1] = palette[p + 1] ?? 0;
    rgba[i * 4 + 2] = palette[p + 2] ?? 0;
    rgba[i * 4 + 3] = 255;
  }
  return { width, height, indices, palette, rgba };
}

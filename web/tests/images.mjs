// Images made to order for packing: a photo's worth of colours (smooth
// gradients under noise), and drawings of few colours with a circle in them,
// whose roundness on the screen tells that the 4:3 fit is right.

// A deterministic stream of numbers in [0, 1).
function random(seed) {
  let s = seed >>> 0 || 1;
  return () => {
    s ^= s << 13;
    s ^= s >>> 17;
    s ^= s << 5;
    return (s >>> 0) / 4294967296;
  };
}

// Gradients that turn with the seed, and noise over them: nearly every pixel
// a colour of its own, as in a photo.
export function photo(width, height, seed = 1) {
  const next = random(seed);
  const rgba = new Uint8Array(width * height * 4);
  const turn = next() * 6;
  for (let y = 0; y < height; ++y) {
    for (let x = 0; x < width; ++x) {
      const u = x / width, v = y / height;
      const i = (y * width + x) * 4;
      const n = (next() - 0.5) * 40;
      rgba[i] = Math.max(0, Math.min(255, 255 * (0.5 + 0.5 * Math.sin(turn + 3 * u)) + n));
      rgba[i + 1] = Math.max(0, Math.min(255, 255 * v + n));
      rgba[i + 2] = Math.max(0, Math.min(255, 255 * (1 - u * v) - n));
      rgba[i + 3] = 255;
    }
  }
  return { width, height, rgba };
}

// A drawing of three colours: a filled circle of the given radius (in the
// image's pixels, which are square) at the image's centre on a plain ground,
// with a bar at the top. Its colours fit, so they are kept exactly.
export const CIRCLE_INK = [250, 210, 30];
export function circle(width, height, radius) {
  const rgba = new Uint8Array(width * height * 4);
  const cx = width / 2, cy = height / 2;
  for (let y = 0; y < height; ++y) {
    for (let x = 0; x < width; ++x) {
      const i = (y * width + x) * 4;
      const inside = (x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2 <= radius * radius;
      const colour = inside ? CIRCLE_INK : y < height / 10 ? [200, 40, 40] : [20, 60, 140];
      rgba.set([...colour, 255], i);
    }
  }
  return { width, height, rgba };
}

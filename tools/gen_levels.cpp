// The level pictures of the default set.
#include "tools/gen_util.h"
#include "tools/generate.h"

#include <array>
#include <complex>

namespace pics::gen {

namespace {

// Sums of glows and stars can pass 63, so painters finish with this instead of clamping at each
// step.
Rgb clampRgb(Rgb c) { return {std::clamp(c.r, 0.0, 63.0), std::clamp(c.g, 0.0, 63.0), std::clamp(c.b, 0.0, 63.0)}; }

// ---------------------------------------------------------------- fractals

// Smooth escape count of z -> z^2 + c, or -1 inside.
double escape(double zr, double zi, double cr, double ci, int maxIt) {
    // The test comes before the step, so n counts the steps already taken when z is found outside.
    for (int n = 0; n < maxIt; ++n) {
        const double zr2 = zr * zr, zi2 = zi * zi;
        // The bound is |z| > 16, well past the 2 that proves escape, which makes the fraction
        // smoother. One more squaring doubles log2|z| and so adds 1 to the outer logarithm,
        // cancelling the extra step in n. At |z| = 16 the result is n - 1. An escape at n = 0 or 1
        // comes out negative and would be taken for inside, so a view must not reach far from the
        // origin.
        if (zr2 + zi2 > 256) return n + 1 - std::log2(0.5 * std::log2(zr2 + zi2));
        // zi has to be updated first, as it needs the old zr; the new zr uses only the saved
        // squares.
        zi = 2 * zr * zi + ci;
        zr = zr2 - zi2 + cr;
    }
    return -1;
}

// Maps picture units to the complex plane. Both axes share the scale width / 320, so shapes are
// not stretched. With cx = -0.62 and width = 3.1 the picture runs from -2.17 at x = 0 to 0.93 at x
// = 320. The imaginary part grows downwards.
struct View {
    double cx, cy, width;
    double re(double x) const { return cx + (x - 160) * width / 320; }
    double im(double y) const { return cy + (y - UNITS_H / 2) * width / 320; }
};

// Here the pixel supplies c and z starts from 0; julia below does the reverse.
Art mandelbrot(View v, int maxIt, const Gradient& g, double density, double offset, Rgb inside) {
    auto f = [&](double x, double y) {
        const double mu = escape(0, 0, v.re(x), v.im(y), maxIt);
        if (mu < 0) return inside;
        // Counts climb steeply near the set's edge, and the root evens the bands out: with density
        // 0.11, mu = 100 lies 1.1 along the gradient and mu = 400 lies 2.2. The gradients passed
        // in start and end on the same colour, so going round again shows no seam.
        return g.cyclic(offset + density * std::sqrt(mu));
    };
    return {render(f, 2)};
}

// c is the same for the whole picture and the pixel supplies the starting z. The caller's density
// and offset set how tightly the colours repeat and where they begin.
Art julia(double cr, double ci, View v, int maxIt, const Gradient& g, double density, double offset, Rgb inside) {
    auto f = [&](double x, double y) {
        const double mu = escape(v.re(x), v.im(y), cr, ci, maxIt);
        if (mu < 0) return inside;
        return g.cyclic(offset + density * std::sqrt(mu));
    };
    return {render(f, 2)};
}

// Newton's method on z^3 = 1 round the point where the three basins meet:
// each basin its own colour, banded by how long the point took to settle.
Art newton() {
    // The order must match roots below: a point that settles at roots[k] is coloured from
    // basins[k].
    const std::array<Gradient, 3> basins = {
        Gradient({{0, rgb8(60, 0, 50)}, {0.35, rgb8(210, 50, 150)}, {0.7, rgb8(255, 190, 230)}, {1, rgb8(60, 0, 50)}}),
        Gradient({{0, rgb8(0, 40, 40)}, {0.35, rgb8(20, 170, 140)}, {0.7, rgb8(190, 250, 170)}, {1, rgb8(0, 40, 40)}}),
        Gradient(
            {{0, rgb8(10, 10, 70)}, {0.35, rgb8(60, 100, 240)}, {0.7, rgb8(190, 200, 255)}, {1, rgb8(10, 10, 70)}}),
    };
    const std::array<std::complex<double>, 3> roots = {std::complex<double>(1, 0),
                                                       std::complex<double>(-0.5, 0.8660254037844386),
                                                       std::complex<double>(-0.5, -0.8660254037844386)};
    auto f = [&](double x, double y) {
        // 120 units make 1 on the plane. The shift of -0.18 moves the meeting point of the basins,
        // z = 0, a little right of the middle.
        std::complex<double> z(-0.18 + (x - 160) / 120.0, (y - UNITS_H / 2) / 120.0);
        for (int n = 0; n < 80; ++n) {
            for (std::size_t k = 0; k < 3; ++k) {
                const double d = std::abs(z - roots[k]);
                // Tested before the step, so a pixel that starts within reach of a root returns at
                // n = 0.
                if (d < 1e-3) {
                    // A smooth count: the step in which it came within reach.
                    const double mu = n + std::log2(std::log(1e-3) / std::log(std::max(d, 1e-12)));
                    // Slow points darken, down to 0.52 of full brightness at a count of 40 and no
                    // further.
                    return scale(basins[k].cyclic(mu * 0.11 + 0.3), 1.0 - 0.012 * std::min(mu, 40.0));
                }
            }
            const std::complex<double> z2 = z * z;
            // The step divides by 3z^2, so a point this close to zero is given up and gets the
            // dark colour below, as does one that has not settled after 80 steps.
            if (std::abs(z2) < 1e-12) break;
            z -= (z2 * z - 1.0) / (3.0 * z2);
        }
        return rgb8(8, 6, 14);
    };
    return {render(f, 3)};
}

// -------------------------------------------------------------- landscapes

struct Layer {
    // y grows downwards, so base is the low line and amp is how far noise lifts the ground above
    // it. freq is in waves per unit: 1 / 60.0 makes features about 60 units wide.
    double base, amp, freq;
    // Also the root of the layer's other noises, which use seed + 3, + 9, + 11 and + 13.
    std::uint32_t seed;
    Rgb top, bottom;
    double snow = 0;   // depth of snow below the crest, 0 for none
    double trees = 0;  // height of tree tops, 0 for none
    double ridge = 1;  // 1 sharp crests, 0 rolling hills
};

// The settings of one scene, read by landscapeAbove and landscape. The defaults switch the parts
// off: a zero sunR, starDensity, clouds or water leaves out the disc and its glow, the stars, the
// clouds or the water. Only the sky has to be given.
struct Landscape {
    explicit Landscape(Gradient g) : sky(std::move(g)) {}
    Gradient sky;
    // Divides y for the sky and for the fading of stars and clouds, so it must not be zero.
    double horizon = UNITS_H;  // where the sky gradient ends
    double sunX = -100, sunY = 0, sunR = 0;
    Rgb sunCore{}, sunGlow{};
    double glowSize = 20;
    // Adds craters to the disc; place, size and colours still come from the sun's fields.
    bool moon = false;
    double starDensity = 0;
    double clouds = 0;
    Rgb cloudLit{}, cloudDark{};
    bool aurora = false;
    // Farthest first: each layer paints over those before it.
    std::vector<Layer> layers;
    double water = 0;  // water line, 0 for none
    Rgb waterTint{};
};

// The layer's ground line, under any trees.
double layerGround(const Layer& l, double x) {
    // Only x varies and the second coordinate depends on the seed alone, so this is a fixed line
    // through the noise. ridge blends from the rolling noise at 0 to the ridged one at 1.
    const double n =
        mixd(fbm(x * l.freq, l.seed * 0.37, 5, l.seed), ridged(x * l.freq, l.seed * 0.37, 4, l.seed), l.ridge);
    return l.base - l.amp * n;
}

// Gives the y of the layer's outline with its trees, so a smaller result stands higher on the
// screen. It depends only on x and the layer, which lets the callers take slopes by asking again a
// little to either side.
double layerHeight(const Layer& l, double x) {
    double h = layerGround(l, x);
    if (l.trees > 0) {
        // Conifers on a jittered row.
        const double cell = 2 + l.trees * 0.45;
        // Each cell holds at most one tree, and its place, presence and height come from hashes of
        // the cell number. Neighbouring columns therefore find the same tree and together draw its
        // whole outline.
        const double gx = x / cell;
        const auto c0 = static_cast<std::int32_t>(std::floor(gx));
        double top = 0;
        // A tree stands within its own cell and reaches at most 0.32 of l.trees to each side,
        // which is less than a cell's width, so no tree beyond these five cells can touch x.
        for (int d = -2; d <= 2; ++d) {
            const std::int32_t c = c0 + d;
            const double tx = (c + hash01(c, 7, l.seed)) * cell;
            // Leaves gaps in the row, where the bare ground line shows.
            if (hash01(c, 5, l.seed) > 0.75) continue;
            const double th = l.trees * (0.5 + 0.5 * hash01(c, 9, l.seed));
            const double w = th * 0.32;
            // A straight-sided cone, full height at the trunk and nothing w units away. Farther
            // out the value is negative and loses against top, which starts at 0.
            top = std::max(top, th * (1 - std::fabs(x - tx) / w));
        }
        h -= top;
    }
    return h;
}

// Paints one point from back to front: sky, stars, aurora, sun or moon, clouds, then the land.
// Each step works on the colour left by the one before, so their order decides what hides what.
// The result may exceed 63, and landscape clamps it after its own changes.
Rgb landscapeAbove(const Landscape& s, double x, double y, bool reflected) {
    Rgb c = s.sky.at(y / s.horizon);
    if (s.starDensity > 0)
        c = add(c, scale(Rgb{60, 60, 63}, stars(x, y, 4.5, s.starDensity, 5) * clamp01(1.3 - y / s.horizon)));
    if (s.aurora) {
        // The y of a wavy line across the sky. The green fades slowly below it, over about 31
        // units, and fast above it, over 4.8; the violet appears only above it and fades over 36.
        const double curtain = 48 + 26 * std::sin(x / 37 + 1) + 14 * fbm(x / 40, 3, 3, 19);
        const double dist = y - curtain;
        const double rays = 0.55 + 0.45 * fbm(x / 3.5, 0, 3, 23);
        const double body = std::exp(-std::max(dist, 0.0) / 31) * std::exp(-std::max(-dist, 0.0) / 4.8) * rays;
        const double up = std::exp(-std::max(-dist, 0.0) / 36) * (dist < 0 ? 1 : 0) * 0.6 * rays;
        c = add(c, scale(rgb8(60, 255, 140), 0.85 * body));
        c = add(c, scale(rgb8(170, 60, 230), 0.6 * up));
    }
    if (s.sunR > 0) {
        const double r = std::hypot(x - s.sunX, y - s.sunY);
        if (r < s.sunR) {
            Rgb disc = s.sunCore;
            if (s.moon) {
                const double crater = fbm((x - s.sunX) / 5, (y - s.sunY) / 5, 4, 31);
                disc = scale(disc, 0.78 + 0.3 * crater);
            }
            // Softens the rim over its last unit: half a unit inside the edge the disc covers
            // half.
            c = mix(c, disc, clamp01(s.sunR - r));
        }
        // Inside the disc the distance is held at 0, so the glow has full strength there; outside
        // it drops to 37 per cent after glowSize units.
        c = add(c, scale(s.sunGlow, std::exp(-std::max(r - s.sunR, 0.0) / s.glowSize)));
    }
    if (s.clouds > 0) {
        const double n = fbm(x / 70 + y / 240, y / 17, 5, 41);
        // A larger s.clouds lowers the threshold. At 0.45 cover starts where the noise is 0.55 and
        // is full at 0.8. It also thins out towards the horizon.
        const double cover = smooth(1 - s.clouds, 1 - s.clouds + 0.25, n) * clamp01(1.2 - y / s.horizon);
        const double lit = clamp01(fbm(x / 70 + y / 240, (y - 3.6) / 17, 5, 41) - n + 0.5);
        c = mix(c, mix(s.cloudDark, s.cloudLit, lit), cover * 0.9);
    }
    for (const Layer& l : s.layers) {
        const double h = layerHeight(l, x);
        // Above this layer's outline the point keeps what lies behind it.
        if (y < h) continue;
        const double depth = (y - h);
        if (l.trees > 0) {
            // Trees darken with the forest's depth, not each from its own tip,
            // and each is lit on the flank that faces the light.
            const double ground = layerGround(l, x);
            // Measured from the level the tallest tips could reach, l.trees above the ground, and
            // not from the outline. With trees 11 units high the ground line is 11/48, or 0.23, of
            // the way to the bottom colour.
            Rgb g = mix(l.top, l.bottom, clamp01((y - ground + l.trees) / 48));
            // Positive where the outline falls to the right. A cone's side is steep enough, about
            // 3 units down per unit across, for the clamp to saturate, so a tree shows two plain
            // tones 12 per cent either side of its colour.
            const double flank = layerHeight(l, x + 0.5) - layerHeight(l, x - 0.5);
            if (y < ground) g = scale(g, 1 - 0.12 * std::clamp(flank * 2, -1.0, 1.0));
            c = g;
            // Skips the relief and the snow below, so a snow depth has no effect on a layer with
            // trees.
            continue;
        }
        Rgb g = mix(l.top, l.bottom, clamp01(depth / 48));
        // Light from the upper left. Near the crest its slope, taken over a
        // few units so single spikes do not streak down the face; below, a
        // ridged relief of spurs and gullies running both ways.
        const double slope = (layerHeight(l, x + 4) - layerHeight(l, x - 4)) / 8;
        // Falls to 37 per cent 14 units below the crest, so lower down the relief alone shapes the
        // light.
        const double nearCrest = std::exp(-depth / 14);
        double light = std::clamp(1.0 + 0.35 * slope * nearCrest, 0.75, 1.25);
        double relief = 0.5;
        {
            // Two ridged noises, slanted opposite ways by their share of v. v is the depth below
            // the outline, so the pattern hangs from the crest and follows its rise and fall.
            auto field = [&](double u, double v) {
                return 0.65 * ridged((u + 0.6 * v) / 34, v / 26, 3, l.seed + 9) +
                       0.35 * ridged((u - 0.5 * v) / 15, v / 12, 3, l.seed + 11);
            };
            // Kept for the snow, which uses it to favour the ridges.
            relief = field(x, depth);
            const double gx = field(x + 0.8, depth) - field(x - 0.8, depth);
            const double gy = field(x, depth + 0.8) - field(x, depth - 0.8);
            // Sharp mountains get about twice the relief of rolling hills. The clamp stops steep
            // spots from turning black or glaring.
            light *= std::clamp(1.0 + (l.ridge >= 1 ? 3.5 : 1.8) * (gx * 0.8 + gy * 0.6), 0.75, 1.2);
            light *= 0.9 + 0.2 * fbm(x / 5, depth / 5, 2, l.seed + 13);
        }
        g = scale(g, light);
        if (l.snow > 0) {
            // Snow lies high up and on the ridges, in patches, never in columns.
            const double high = smooth(0.25, 0.6, (l.base - h) / l.amp);
            const double patch = fbm(x / 10, depth / 9, 3, l.seed + 3);
            // Starts near 1 at the crest and falls to 0 at a depth of l.snow, shifted by ridges
            // and patches. With snow = 29 and both shifts at zero, a depth of 14.5 gives 0.5,
            // still full cover, and cover thins only below 0.25, near a depth of 22.
            const double want = 1 - depth / l.snow + 0.9 * (relief - 0.45) + 0.8 * (patch - 0.5);
            const double snow = high * smooth(0.0, 0.25, want);
            // The snow takes the ground's light, in a narrower range, so spurs and gullies still
            // show through it.
            const Rgb white = scale(Rgb{58, 60, 63}, std::clamp(light, 0.72, 1.08));
            g = mix(g, white, snow);
        }
        c = g;
    }
    (void)reflected;
    return c;
}

// Draws a scene and, below the water line, a mirrored copy of what stands above it.
Art landscape(const Landscape& s) {
    auto f = [&](double x, double y) {
        if (s.water <= 0 || y < s.water) return clampRgb(landscapeAbove(s, x, y, false));
        const double depth = y - s.water;
        // Shifts the mirrored point sideways, more with distance from the shore: up to 0.5 units
        // at the water line and 2.1 units 48 below it.
        const double ripple = 1.6 * std::sin(y * 1.42 + 3 * fbm(x / 20, y / 3.6, 2, 51)) * (0.3 + depth / 48);
        // The row to mirror. With the line at 170, y = 200 is 30 below it and shows the row at
        // 138.8. Rows that would fall above the picture are held at 0 in the next step.
        const double my = s.water - depth * 1.02 - 0.6;
        Rgb c = landscapeAbove(s, x + ripple, std::max(my, 0.0), true);
        // The water hides more of the reflection farther down: a quarter tint at the line, 60 per
        // cent from 72 units on.
        c = mix(c, s.waterTint, 0.25 + 0.35 * clamp01(depth / 72));
        const double streak = fbm(x / 30, y / 1.8, 3, 61);
        c = scale(c, 0.85 + 0.25 * streak);
        return clampRgb(c);
    };
    return {render(f, 2)};
}

// Three layers, farthest first: snowy peaks, green hills, then a row of conifers. Their bases,
// 118, 144 and 163, all lie above the water line at 170, which keeps land along the whole shore.
Art alpineLake() {
    Landscape s{Gradient({{0, rgb8(40, 90, 190)}, {0.6, rgb8(110, 170, 235)}, {1, rgb8(200, 225, 245)}})};
    s.horizon = 156;
    s.clouds = 0.45;
    s.cloudLit = {63, 63, 63};
    s.cloudDark = rgb8(160, 175, 205);
    s.sunX = 270;
    s.sunY = 29;
    s.sunR = 9;
    s.sunCore = {63, 63, 58};
    s.sunGlow = rgb8(120, 110, 70);
    s.glowSize = 14;
    // The fields in order are base, amp, freq, seed, top, bottom, snow, trees and ridge. Here 29
    // is the depth of snow and the 0 after it means no trees.
    s.layers = {{118, 94, 1 / 60.0, 2, rgb8(120, 130, 170), rgb8(70, 85, 130), 29, 0, 1},
                {144, 48, 1 / 45.0, 4, rgb8(60, 110, 70), rgb8(30, 70, 45), 0, 0, 0.6},
                {163, 12, 1 / 30.0, 6, rgb8(20, 70, 30), rgb8(10, 45, 20), 0, 11, 0.2}};
    s.water = 170;
    s.waterTint = rgb8(20, 60, 110);
    return landscape(s);
}

// The sky's end and the water line are both 146, so the last sky colour meets the sea. The sun's
// centre is at 134 with a radius of 18, which leaves its lowest 6 units below the line.
Art sunsetSea() {
    Landscape s{Gradient(
        {{0, rgb8(30, 10, 60)}, {0.45, rgb8(150, 40, 90)}, {0.8, rgb8(250, 110, 60)}, {1, rgb8(255, 200, 100)}})};
    s.horizon = 146;
    s.sunX = 200;
    s.sunY = 134;
    s.sunR = 18;
    s.sunCore = rgb8(255, 240, 170);
    s.sunGlow = rgb8(200, 90, 40);
    s.glowSize = 26;
    s.clouds = 0.4;
    s.cloudLit = rgb8(255, 150, 130);
    s.cloudDark = rgb8(80, 20, 70);
    // Only a headland on the left: the rest of the layer lies under the sea.
    s.layers = {{149, 36, 1 / 50.0, 12, rgb8(40, 10, 40), rgb8(25, 5, 30), 0, 0, 0.4}};
    s.water = 146;
    s.waterTint = rgb8(60, 20, 70);
    Art a = landscape(s);
    return a;
}

// The moon uses the sun's fields with the moon flag set. Its disc is painted after the stars, so
// none shine through it, and the hills come after both.
Art moonNight() {
    Landscape s{Gradient({{0, rgb8(2, 4, 18)}, {0.7, rgb8(12, 24, 60)}, {1, rgb8(40, 60, 100)}})};
    s.horizon = 168;
    s.starDensity = 0.5;
    s.moon = true;
    s.sunX = 236;
    s.sunY = 50;
    s.sunR = 16;
    s.sunCore = rgb8(250, 245, 220);
    s.sunGlow = rgb8(60, 70, 110);
    s.glowSize = 22;
    s.layers = {{142, 60, 1 / 55.0, 21, rgb8(40, 50, 90), rgb8(25, 32, 65), 12, 0, 1},
                {161, 36, 1 / 40.0, 23, rgb8(18, 24, 50), rgb8(10, 14, 35), 0, 0, 0.7},
                {175, 10, 1 / 25.0, 25, rgb8(6, 10, 24), rgb8(4, 6, 16), 0, 14, 0.2}};
    s.water = 180;
    s.waterTint = rgb8(6, 12, 36);
    return landscape(s);
}

// Depth comes from five rows of trees stepping from fog colour to dark green. There is no water,
// and the sky gradient runs far down behind the rows.
Art mistyForest() {
    Landscape s{Gradient({{0, rgb8(140, 190, 200)}, {1, rgb8(230, 235, 200)}})};
    s.horizon = 240;
    s.sunX = 90;
    s.sunY = 60;
    s.sunR = 14;
    s.sunCore = rgb8(255, 250, 220);
    s.sunGlow = rgb8(120, 110, 60);
    s.glowSize = 40;
    const Rgb fogA = rgb8(150, 190, 180), fogB = rgb8(20, 60, 50);
    for (int i = 0; i < 5; ++i) {
        const double t = i / 4.0;
        const Rgb top = mix(fogA, fogB, t);
        // From i = 0 to 4 the base sinks from 120 to 225.6, the trees grow from 8.4 to 32.4 units,
        // and the hills get higher and closer together. The bottom colour is mixed back towards
        // the fog, so each row fades out at its foot before the next begins.
        s.layers.push_back({120 + 26.4 * i, 17 + 5.0 * i, 1 / (90.0 - 10 * i), 30u + static_cast<std::uint32_t>(i), top,
                            mix(top, fogA, 0.55), 0, 8.4 + 6.0 * i, 0.2});
    }
    return landscape(s);
}

// sunR keeps its default of 0, so there is neither a disc nor a glow and the light comes from the
// stars and the aurora.
Art auroraNight() {
    Landscape s{Gradient({{0, rgb8(2, 4, 14)}, {0.8, rgb8(8, 24, 40)}, {1, rgb8(20, 50, 60)}})};
    s.horizon = 180;
    s.starDensity = 0.45;
    s.aurora = true;
    s.layers = {{158, 55, 1 / 50.0, 71, rgb8(170, 190, 215), rgb8(70, 90, 130), 48, 0, 1},
                {175, 14, 1 / 30.0, 73, rgb8(10, 20, 25), rgb8(5, 12, 18), 0, 17, 0.2}};
    s.water = 185;
    s.waterTint = rgb8(10, 30, 40);
    return landscape(s);
}

// Four layers and no water. The pale foreground has neither snow nor trees set: its own two
// colours are nearly white, and a ridge of 0 keeps it softly rolling.
Art winterDawn() {
    Landscape s{Gradient(
        {{0, rgb8(60, 70, 150)}, {0.5, rgb8(190, 130, 190)}, {0.85, rgb8(255, 170, 150)}, {1, rgb8(255, 215, 160)}})};
    s.horizon = 144;
    s.sunX = 150;
    s.sunY = 118;
    s.sunR = 12;
    s.sunCore = rgb8(255, 245, 200);
    s.sunGlow = rgb8(160, 90, 60);
    s.glowSize = 30;
    s.clouds = 0.3;
    s.cloudLit = rgb8(255, 190, 190);
    s.cloudDark = rgb8(140, 100, 160);
    s.layers = {{125, 84, 1 / 55.0, 81, rgb8(150, 140, 200), rgb8(100, 100, 160), 48, 0, 1},
                {168, 48, 1 / 40.0, 83, rgb8(120, 110, 170), rgb8(80, 80, 140), 14, 0, 0.8},
                {202, 17, 1 / 30.0, 85, rgb8(40, 50, 80), rgb8(20, 30, 55), 0, 19, 0.2},
                {226, 7, 1 / 20.0, 87, rgb8(235, 235, 250), rgb8(200, 205, 235), 0, 0, 0}};
    return landscape(s);
}

// Paints from back to front like the landscapes, but with its own shapes: sky, sun, mesas, four
// dunes and a cactus, each replacing the colour behind it.
Art desert() {
    auto f = [](double x, double y) {
        Rgb c = mix(rgb8(30, 90, 200), rgb8(240, 170, 120), clamp01(y / 132));
        const double r = std::hypot(x - 60, y - 48);
        c = add(c, scale(rgb8(120, 100, 50), std::exp(-r / 18)));
        if (r < 11) c = rgb8(255, 252, 225);
        // Distant mesas.
        const double mesa = 125 - 31 * smooth(0.45, 0.5, fbm(x / 60, 1, 2, 91)) - 5 * fbm(x / 8, 1, 2, 92);
        if (y > mesa) c = mix(rgb8(200, 110, 80), rgb8(160, 80, 70), clamp01((y - mesa) / 36));
        // Dunes: crests with a lit and a shaded face.
        for (int i = 0; i < 4; ++i) {
            // The dunes stand at 134, 163, 192 and 221, each nearer one higher and with shorter
            // waves. Later ones overwrite earlier ones.
            const double base = 134 + 29 * i;
            const double phase = x / (70 - 10 * i) + i * 1.7 + 0.6 * fbm(x / 50, i, 2, 95);
            const double crest = base - (12 + 5 * i) * (0.5 + 0.5 * std::sin(phase));
            if (y < crest) continue;
            // The crest follows sin(phase), so the sign of cos(phase) tells the two flanks apart:
            // the rising one gets full light, the other 0.62, with a short blend at the top.
            const double lit = 0.62 + 0.38 * smooth(-0.25, 0.25, std::cos(phase));
            const Rgb sand = mix(rgb8(250, 190, 110), rgb8(220, 130, 60), i / 3.0);
            c = scale(sand, lit * (0.9 + 0.1 * std::sin(y * 1.08 + x * 0.3 + i)));
            c = scale(c, 1 - 0.25 * clamp01((y - crest) / 48));
        }
        // A cactus.
        const double cx = 250, dx = std::fabs(x - cx);
        // A trunk and two upright arms, each joined to it by a short bar. The tests are in fixed
        // picture units, so moving the cactus means changing each of them.
        if ((dx < 4 && y > 144 && y < 228) || (std::fabs(x - 240) < 3 && y > 168 && y < 190) ||
            (x > 236 && x < 250 && std::fabs(y - 188) < 3) || (std::fabs(x - 261) < 3 && y > 156 && y < 180) ||
            (x > 250 && x < 264 && std::fabs(y - 180) < 3))
            c = scale(rgb8(50, 110, 60), 0.8 + 0.4 * std::cos((x - cx) / 3));
        return clampRgb(c);
    };
    return {render(f, 2)};
}

// Sky and moon are taken at the pixel's own y, while the buildings are tested at yy, which is
// mirrored below the water line. So the water reflects the buildings but not the moon.
Art cityNight() {
    auto f = [](double x, double y) {
        Rgb c = mix(rgb8(10, 6, 40), rgb8(120, 40, 110), clamp01((y - 24) / 144));
        c = add(c, scale(Rgb{60, 60, 63}, stars(x, y, 5, 0.3, 101) * clamp01(1 - y / 96)));
        const double mr = std::hypot(x - 70, y - 43);
        if (mr < 12) c = rgb8(255, 245, 210);
        c = add(c, scale(rgb8(80, 70, 90), std::exp(-std::max(mr - 12, 0.0) / 14)));
        const double water = 192;
        double yy = y;
        bool refl = false;
        if (y > water) {
            // With the line at 192, y = 200 shows the buildings at about 184, give or take 1.5 for
            // the ripple.
            yy = 2 * water - y + 1.5 * std::sin(y * 1.6 + x * 0.05);
            refl = true;
        }
        // Buildings in two rows: far ones dimmer.
        for (int row = 0; row < 2; ++row) {
            // The far row is narrower and is painted first, so the near row covers it. Far
            // buildings are 72 to 132 units high, near ones 36 to 120.
            const double w = row ? 22 : 14;
            const auto b = static_cast<std::int32_t>(std::floor(x / w));
            const double left = b * w;
            const double height = (row ? 36 : 72) + (row ? 84 : 60) * hash01(b, row, 111);
            const double top = water - height;
            // Trims 1 to 3 units from each side, so neighbours stand apart with the sky or the far
            // row between them.
            const double inset = 1 + 2 * hash01(b, row, 112);
            if (yy < top || x < left + inset || x > left + w - inset) continue;
            const Rgb wall = row ? rgb8(14, 10, 30) : rgb8(30, 20, 60);
            c = wall;
            // Lit windows on a grid.
            const double wx = x - left - inset - 2, wy = yy - top - 3.6;
            // Windows repeat every 4 units across and 6 down, and fill 2 by 3 of that. The last
            // test keeps them off the right-hand wall.
            if (wx > 0 && wy > 0 && std::fmod(wx, 4) < 2 && std::fmod(wy, 6) < 3 && x < left + w - inset - 2) {
                const auto ix = static_cast<std::int32_t>(wx / 4), iy = static_cast<std::int32_t>(wy / 6);
                // One hash per window, so all its pixels agree. No building has as many as 31
                // windows across or 97 down, so the numbers of different buildings and rows do not
                // run into each other.
                const double on = hash01(b * 31 + ix, iy + row * 97, 113);
                if (on < 0.55) {
                    // One scale for being lit and for the colour: below 0.2 yellow, up to 0.4
                    // orange, up to 0.55 bluish, and dark above that.
                    const Rgb lamp = on < 0.2   ? rgb8(255, 220, 120)
                                     : on < 0.4 ? rgb8(255, 180, 90)
                                                : rgb8(150, 210, 255);
                    c = scale(lamp, row ? 1.0 : 0.7);
                }
            }
            // A red beacon on the tallest.
            if (row == 1 && height > 110 && std::hypot(x - (left + w / 2), yy - top + 3.6) < 1.8) c = rgb8(255, 40, 40);
        }
        if (refl) {
            c = mix(c, rgb8(10, 10, 40), 0.45);
            c = scale(c, 0.8 + 0.3 * fbm(x / 25, y / 1.44, 2, 121));
        }
        return clampRgb(c);
    };
    return {render(f, 2)};
}

// Layers light, sand, weed, fish and bubbles over a blue that deepens downwards. The sea floor's
// height is found first because the weed grows from it.
Art underwater() {
    auto f = [](double x, double y) {
        Rgb c = mix(rgb8(60, 200, 220), rgb8(5, 30, 70), clamp01(y / 228));
        // Light shafts from the surface.
        const double shaft = fbm((x - y * 0.29) / 14, 0.5, 3, 131);
        c = add(c, scale(rgb8(120, 220, 220), 0.35 * smooth(0.5, 0.8, shaft) * clamp01(1.2 - y / 192)));
        // Ripples on the surface.
        if (y < 17) c = add(c, scale(rgb8(160, 240, 240), 0.5 * smooth(0.55, 0.75, fbm(x / 9, y / 2.4, 3, 133))));
        // Sand and rocks.
        const double floor = 206 - 12 * fbm(x / 40, 0, 3, 135);
        if (y > floor)
            c = scale(mix(rgb8(200, 180, 120), rgb8(120, 100, 70), clamp01((y - floor) / 30)),
                      0.85 + 0.3 * fbm(x / 3, y / 3.6, 2, 136));
        // Swaying weed.
        for (int i = 0; i < 9; ++i) {
            const double bx = 18 + i * 36 + 12 * hash01(i, 1, 137);
            const double len = 48 + 72 * hash01(i, 2, 137);
            // Share of the stem's height, 0 at the sand and 1 at the tip. It also scales the sway
            // and the thinning, so the foot stays put while the tip moves, and the width goes from
            // 2.6 to 1.04 to each side.
            const double t = (floor - y) / len;
            if (t < 0 || t > 1) continue;
            const double cx = bx + 8 * std::sin(t * 4 + i) * t;
            if (std::fabs(x - cx) < 2.6 * (1 - t * 0.6)) c = mix(rgb8(40, 160, 80), rgb8(150, 230, 90), t);
        }
        // A shoal of fish.
        for (int i = 0; i < 14; ++i) {
            const double fx = 150 + 110 * hash01(i, 3, 139) - 55, fy = 72 + 72 * hash01(i, 4, 139);
            const double ex = (x - fx) / 7, ey = (y - fy) / 3.2;
            const bool body = ex * ex + ey * ey < 1;
            // A wedge that widens to the right behind the body. With the eye 4 units left of the
            // centre, the fish swim to the left.
            const bool tail = x > fx + 5 && x < fx + 10 && std::fabs(y - fy) < (x - fx - 5) * 0.8;
            if (body || tail) c = mix(rgb8(255, 140, 40), rgb8(255, 220, 90), clamp01(0.5 - ey));
            if (std::hypot(x - fx + 4, y - fy + 0.6) < 0.9) c = rgb8(10, 10, 20);
        }
        // Bubbles.
        const double bub = stars(x, y, 11, 0.25, 141);
        c = add(c, scale(rgb8(200, 255, 255), smooth(0.25, 0.5, bub) * 0.6));
        return clampRgb(c);
    };
    return {render(f, 2)};
}

Art galaxy() {
    auto f = [](double x, double y) {
        // Stretching dy before taking the radius makes circles appear as flat ellipses, as if the
        // disc were seen at a slant.
        const double dx = (x - 160) / 1.0, dy = (y - 120) / 0.66;
        // The tiny addition keeps log(r) finite at the very centre.
        const double r = std::hypot(dx, dy) + 1e-9, a = std::atan2(dy, dx);
        // Turning the angle by the logarithm of the radius winds the arms into a spiral. The
        // factor 2 gives two arms, and being whole it also makes the pattern match where atan2
        // jumps from 180 to -180 degrees.
        const double arms = 0.5 + 0.5 * std::cos(2 * (a - std::log(r) * 2.2));
        const double dust = fbm(x / 12, y / 12, 5, 151);
        const double disc = std::exp(-r / 55) * std::pow(arms, 2.0) * (0.5 + dust);
        Rgb c = mix(rgb8(2, 2, 10), rgb8(20, 6, 30), fbm(x / 80, y / 80, 4, 153));
        // A nebula in the corner.
        const double neb =
            smooth(0.45, 0.9, fbm(x / 50 + 3, y / 50, 5, 155)) * clamp01((x - 180) / 100 + (168 - y) / 168);
        c = add(c, scale(rgb8(200, 40, 120), neb * 0.8));
        // The lights are added, not mixed, so the core runs past 63 and is cut to a bright centre
        // by the clamp.
        c = add(c, scale(rgb8(90, 140, 255), disc * 1.3));
        c = add(c, scale(rgb8(255, 220, 160), std::exp(-r / 12) * 1.2));
        c = add(c, scale(rgb8(255, 200, 240), smooth(0.3, 0.6, dust) * disc));
        c = add(c, scale(Rgb{63, 63, 63}, stars(x, y, 4, 0.45, 157)));
        return clampRgb(c);
    };
    return {render(f, 2)};
}

// The order makes the ring pass round the planet: the whole ring, then the disc over it, then the
// ring's front half again. The moon's surface comes last and covers everything behind it.
Art ringedPlanet() {
    auto f = [](double x, double y) {
        Rgb c = mix(rgb8(4, 2, 16), rgb8(2, 10, 30), y / UNITS_H);
        c = add(c, scale(Rgb{63, 63, 63}, stars(x, y, 4.5, 0.5, 161)));
        const double px = 190, py = 94, pr = 52;
        // Ring: an ellipse band, behind and in front.
        const double rx = (x - px), ry = (y - py) * 2.9 + rx * 0.5;
        const double rr = std::hypot(rx, ry);
        const bool ring = rr > 66 && rr < 100;
        const Rgb ringCol = scale(mix(rgb8(230, 200, 150), rgb8(150, 110, 80), 0.5 + 0.5 * std::sin(rr / 2.3)), 0.9);
        if (ring) c = ringCol;
        const double d = std::hypot(x - px, y - py);
        if (d < pr) {
            const double lat = (y - py) / pr - (x - px) / pr * 0.3;
            const double band = 0.5 + 0.5 * std::sin(lat * 14 + 2 * fbm(x / 20, y / 7.2, 3, 163));
            Rgb body = mix(rgb8(240, 170, 90), rgb8(170, 80, 60), band);
            // The part of the sphere's surface direction that faces the viewer, 1 in the middle
            // and 0 at the rim. The light then favours the upper left and keeps a base of 0.2.
            const double nz = std::sqrt(std::max(0.0, 1 - (d / pr) * (d / pr)));
            const double light = clamp01(0.2 + 0.9 * (nz * 0.7 - (x - px) / pr * 0.45 - (y - py) / pr * 0.25));
            c = scale(body, light);
            // ry > 0 is the lower half of the band, the side that passes in front of the planet.
            if (ring && ry > 0) c = ringCol;
        }
        // A grey moon's surface in the foreground.
        const double hz = 180 + 17 * std::sin(x / 70) + 5 * fbm(x / 10, 0, 2, 165);
        if (y > hz) {
            const double crater = fbm(x / 14, y / 6, 4, 167);
            c = scale(rgb8(150, 150, 160), (0.45 + 0.5 * crater) * (1 - 0.4 * clamp01((y - hz) / 60)));
        }
        return clampRgb(c);
    };
    return {render(f, 2)};
}

// ---------------------------------------------------------------- patterns

// Soft folds of colour, lit as if they were silk.
Art plasma() {
    const Gradient g({{0, rgb8(24, 30, 80)},
                      {0.18, rgb8(40, 110, 150)},
                      {0.36, rgb8(120, 200, 190)},
                      {0.52, rgb8(240, 230, 190)},
                      {0.68, rgb8(235, 140, 120)},
                      {0.84, rgb8(130, 60, 120)},
                      {1, rgb8(24, 30, 80)}});
    // Four waves, so the sum stays within -4 to 4. Dividing by 7 and adding 0.5 takes it just past
    // one full run of the gradient.
    auto v = [](double x, double y) {
        return std::sin(x / 26) + std::sin(y / 19 + x / 37) + std::sin(std::hypot(x - 220, y - 72) / 21) +
               std::sin(std::hypot(x - 60, y - 180) / 15);
    };
    auto f = [&](double x, double y) {
        const double here = v(x, y);
        // The change across the diagonal stands in for the slope of the cloth. Folds rising to the
        // lower right are lightened, those falling that way darkened, within the clamp's 0.68 to
        // 1.15.
        const double sheen = (v(x + 1, y + 1) - v(x - 1, y - 1)) * 2.2;
        Rgb c = g.cyclic(here / 7 + 0.5);
        // Fine light threads follow the folds.
        const double thread = std::pow(0.5 + 0.5 * std::cos(here * PI * 3), 12);
        c = scale(c, std::clamp(0.9 + sheen * 0.6, 0.68, 1.15));
        c = mix(c, rgb8(255, 250, 235), 0.35 * thread);
        // Dusky silk, so the bright pieces stand out on every fold.
        return clampRgb(scale(c, 0.62));
    };
    return {render(f, 2)};
}

Art kaleidoscope() {
    const Gradient g({{0, rgb8(10, 20, 90)},
                      {0.25, rgb8(60, 200, 255)},
                      {0.45, rgb8(255, 255, 255)},
                      {0.6, rgb8(255, 80, 160)},
                      {0.8, rgb8(120, 20, 160)},
                      {1, rgb8(10, 20, 90)}});
    auto f = [&](double x, double y) {
        const double dx = x - 160, dy = y - UNITS_H / 2;
        const double r = std::hypot(dx, dy);
        double a = std::atan2(dy, dx);
        const double seg = PI / 6;
        // Folds the angle into one wedge of 30 degrees. The full turn is added first because atan2
        // can be negative and fmod keeps the sign. An angle of 100 degrees becomes 40 within its
        // 60-degree sector, and the mirror step makes it 20.
        a = std::fmod(a + 2 * PI, 2 * seg);
        if (a > seg) a = 2 * seg - a;
        // Back to plane coordinates inside that wedge. As all twelve wedges read the same patch of
        // noise, the pattern meets itself at each mirror line.
        const double u = r * std::cos(a), v = r * std::sin(a);
        const double n = fbm(u / 26, v / 26, 4, 171);
        const double rings = 0.5 + 0.5 * std::sin(r / 7 + n * 6);
        Rgb c = g.cyclic(n * 1.6 + r / 240);
        c = scale(c, 0.55 + 0.45 * rings);
        return clampRgb(scale(c, 1.1 - 0.5 * smooth(90, 190, r)));
    };
    return {render(f, 3)};
}

// Tumbling blocks: an isometric cube tiling with three lit faces.
Art blocks() {
    auto f = [](double x, double y) {
        // The distance from a hexagon's centre to its corners, in units; each hexagon is one cube.
        const double s = 16;
        // Axial coordinates on the triangular lattice.
        const double q = (x / s) / std::sqrt(3.0) * 2 / 2 - (y / s) / 3 * 2 / 2;
        const double r2 = (y / s) * 2 / 3;
        // Round to the nearest hexagon (cube rounding).
        double cx = q, cz = r2, cy = -cx - cz;
        // The three coordinates must add up to 0, and separate rounding can break that. The one
        // with the largest error is worked out again from the others: 0.45, -0.8, 0.35 rounds to
        // 0, -1, 0, and the first becomes 1.
        double rx = std::round(cx), ry = std::round(cy), rz = std::round(cz);
        const double ex = std::fabs(rx - cx), ey = std::fabs(ry - cy), ez = std::fabs(rz - cz);
        if (ex > ey && ex > ez)
            rx = -ry - rz;
        else if (ey > ez)
            ry = -rx - rz;
        else
            rz = -rx - ry;
        const double hx = s * std::sqrt(3.0) * (rx + rz / 2), hy = s * 1.5 * rz;
        const double lx = x - hx, ly = y - hy;
        const double ang = std::atan2(ly, lx);
        // Splits the hexagon at three corners, 120 degrees apart, with y downwards: above is the
        // top face, then the right one, and the rest, across the jump at 180 degrees, is the left.
        int face = ang < -PI / 6 && ang > -5 * PI / 6 ? 0 : (ang >= -PI / 6 && ang < PI / 2) ? 1 : 2;
        // Taken at the cube's centre and not at the pixel, so a cube has one hue on all its faces.
        const double hue = 0.5 + 0.5 * std::sin(hx / 60 + hy / 90);
        const Gradient g({{0, rgb8(255, 90, 60)}, {0.5, rgb8(250, 200, 60)}, {1, rgb8(60, 170, 255)}});
        const Rgb base = g.at(hue);
        const double light[3] = {1.0, 0.72, 0.45};
        Rgb c = scale(base, light[face]);
        const double edge =
            std::min({std::fabs(ly), std::fabs(lx * 0.866 - ly * 0.5), std::fabs(lx * 0.866 + ly * 0.5)});
        (void)edge;
        return clampRgb(c);
    };
    return {render(f, 3)};
}

// Finds the nearest and second nearest of a set of scattered points. The nearest one owns the pane
// and picks its colour; where the two are almost equally far lies the lead.
Art stainedGlass() {
    auto f = [](double x, double y) {
        const double cell = 26;
        const double gx = x / cell, gy = y / cell;
        const auto cx = static_cast<std::int32_t>(std::floor(gx)), cy = static_cast<std::int32_t>(std::floor(gy));
        double d1 = 1e9, d2 = 1e9;
        std::int32_t bx = 0, by = 0;
        for (int j = -1; j <= 1; ++j)
            for (int i = -1; i <= 1; ++i) {
                const std::int32_t ax = cx + i, ay = cy + j;
                // Each cell holds one point, kept in its middle 70 per cent so that two panes'
                // centres never come too close.
                const double sx = ax + 0.15 + 0.7 * hash01(ax, ay, 181), sy = ay + 0.15 + 0.7 * hash01(ax, ay, 182);
                const double d = std::hypot(gx - sx, gy - sy);
                if (d < d1) {
                    // The old nearest must move down before d1 is overwritten, or the second
                    // distance would be lost and the lead drawn wrongly.
                    d2 = d1;
                    d1 = d;
                    bx = ax;
                    by = ay;
                } else if (d < d2)
                    d2 = d;
            }
        const std::array<Rgb, 6> glass = {rgb8(200, 30, 50), rgb8(30, 80, 200),  rgb8(250, 190, 30),
                                          rgb8(40, 160, 70), rgb8(140, 40, 170), rgb8(20, 170, 190)};
        const Rgb base = glass[hash3(bx, by, 183) % 6];
        const double lightness =
            0.6 + 0.6 * std::exp(-std::hypot(x - 160, y - 72) / 150) + 0.15 * fbm(x / 7, y / 7, 3, 184);
        Rgb c = scale(base, lightness);
        c = add(c, scale(rgb8(255, 255, 220), 0.3 * smooth(0.2, 0.0, d1)));
        // Zero on the border between two panes and growing to both sides; multiplied by cell to
        // measure in picture units, not cells.
        const double lead = (d2 - d1) * cell;
        if (lead < 2.2) c = scale(rgb8(30, 28, 26), 0.8 + 0.4 * lead / 2.2);
        return clampRgb(c);
    };
    return {render(f, 3)};
}

Art mandala() {
    const Gradient g({{0, rgb8(40, 0, 40)},
                      {0.3, rgb8(230, 60, 90)},
                      {0.5, rgb8(255, 180, 60)},
                      {0.7, rgb8(255, 240, 200)},
                      {0.85, rgb8(60, 180, 160)},
                      {1, rgb8(40, 0, 40)}});
    auto f = [&](double x, double y) {
        const double dx = x - 160, dy = y - UNITS_H / 2;
        // Scaled so that 105 units make 1, the measure used by all the radii below.
        const double r = std::hypot(dx, dy) / 105, a = std::atan2(dy, dx);
        double v = 0;
        for (int k = 1; k <= 3; ++k) {
            const double petals = 6.0 * k;
            // Rings of 6, 12 and 18 petals. Ring k swings between half and the whole of 0.3k, so
            // the first runs from 0.15 to 0.3. Whole petal numbers keep the outline closed where
            // the angle jumps.
            const double pr = 0.3 * k * (0.75 + 0.25 * std::cos(petals * a));
            v += std::exp(-std::fabs(r - pr) * 18) * (1.0 / k + 0.5);
        }
        const double lace = 0.5 + 0.5 * std::cos(24 * a) * std::cos(40 * r);
        Rgb c = g.cyclic(r * 1.3 + 0.2 * v);
        c = scale(c, 0.45 + 0.35 * lace + 0.4 * std::min(v, 1.0));
        return clampRgb(scale(c, 1.0 - 0.5 * smooth(1.0, 1.9, r)));
    };
    return {render(f, 3)};
}

// A chequered wall seen in perspective: depth is taken as 900 / r, so rings of equal depth crowd
// together towards the vanishing point at 170, 114.
Art tunnel() {
    auto f = [](double x, double y) {
        const double dx = x - 170, dy = y - 114;
        // The added 0.5 keeps depth finite at the vanishing point itself.
        const double r = std::hypot(dx, dy) + 0.5, a = std::atan2(dy, dx);
        const double depth = 900 / r;
        // Runs from -8 to 8, giving 16 sectors. The number is even, so the light and dark fields
        // still alternate across the jump in the angle.
        const double u = a / PI * 8, v = depth;
        const bool check = (static_cast<int>(std::floor(u)) + static_cast<int>(std::floor(v / 4))) & 1;
        const double hue = 0.5 + 0.5 * std::sin(v / 18);
        Rgb c =
            check ? mix(rgb8(255, 80, 40), rgb8(255, 210, 60), hue) : mix(rgb8(40, 20, 120), rgb8(20, 160, 200), hue);
        // Full colour up to a depth of 66 and black from 176, about 5 units from the centre; the
        // glow added next fills that hole.
        c = scale(c, clamp01(1.6 - depth / 110));
        c = add(c, scale(rgb8(255, 255, 230), std::exp(-r / 6)));
        return clampRgb(c);
    };
    return {render(f, 3)};
}

// ------------------------------------------------------------------ order

const Gradient& fire() {
    // Built on first use and kept until the program ends, so the reference handed out stays valid.
    static const Gradient g({{0, rgb8(10, 0, 40)},
                             {0.2, rgb8(130, 0, 80)},
                             {0.4, rgb8(255, 60, 20)},
                             {0.6, rgb8(255, 200, 40)},
                             {0.75, rgb8(255, 255, 220)},
                             {1, rgb8(10, 0, 40)}});
    return g;
}

// Fixes the order of the set. i counts from 0, and the default is picture 23, the last one, which
// any larger number gets as well.
Art pictureNumber(std::size_t i) {
    switch (i) {
    case 0: return alpineLake();
    case 1:
        return mandelbrot({-0.62, 0.0, 3.1}, 300,
                          Gradient({{0, rgb8(0, 10, 60)},
                                    {0.25, rgb8(30, 120, 220)},
                                    {0.45, rgb8(240, 250, 255)},
                                    {0.6, rgb8(255, 180, 0)},
                                    {0.8, rgb8(140, 20, 0)},
                                    {1, rgb8(0, 10, 60)}}),
                          0.11, 0.0, rgb8(2, 2, 16));
    case 2: return plasma();
    case 3: return sunsetSea();
    case 4:
        return julia(-0.8, 0.156, {0, 0, 3.3}, 300,
                     Gradient({{0, rgb8(20, 0, 40)},
                               {0.3, rgb8(120, 40, 200)},
                               {0.5, rgb8(255, 120, 220)},
                               {0.7, rgb8(120, 240, 255)},
                               {1, rgb8(20, 0, 40)}}),
                     0.18, 0.1, rgb8(255, 255, 240));
    case 5: return blocks();
    case 6: return moonNight();
    case 7:
        // A deep zoom: the whole picture is 0.0065 wide, about 0.00002 per unit. Points this near
        // the edge take long to escape, hence 600 steps instead of 300.
        return mandelbrot({-0.7453, 0.1127, 0.0065}, 600,
                          Gradient({{0, rgb8(20, 10, 0)},
                                    {0.3, rgb8(200, 120, 20)},
                                    {0.5, rgb8(255, 240, 180)},
                                    {0.7, rgb8(20, 120, 140)},
                                    {1, rgb8(20, 10, 0)}}),
                          0.09, 0.3, rgb8(0, 0, 0));
    case 8: return cityNight();
    case 9: return kaleidoscope();
    case 10: return desert();
    case 11: return newton();
    case 12: return mistyForest();
    case 13: return galaxy();
    case 14: return stainedGlass();
    case 15: return auroraNight();
    case 16: return balloons();
    case 17: return underwater();
    case 18: return mandala();
    case 19: return winterDawn();
    case 20:
        return julia(0.285, 0.01, {0, 0, 2.9}, 400,
                     Gradient({{0, rgb8(0, 30, 20)},
                               {0.3, rgb8(40, 180, 120)},
                               {0.55, rgb8(250, 240, 120)},
                               {0.75, rgb8(220, 90, 30)},
                               {1, rgb8(0, 30, 20)}}),
                     0.12, 0.0, rgb8(0, 10, 10));
    case 21: return ringedPlanet();
    case 22: return tunnel();
    default: return julia(-0.7269, 0.1889, {0, 0, 3.0}, 500, fire(), 0.13, 0.0, rgb8(0, 0, 0));
    }
}

}  // namespace

// Must equal the cases of pictureNumber plus its default, here 23 + 1. A picture added there
// without raising this would not be counted.
std::size_t levelArtCount() { return 24; }

Art levelArt(std::size_t i) { return pictureNumber(i); }

}  // namespace pics::gen

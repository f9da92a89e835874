// Draws the application icon at any size as an RGBA PNG: a sunset picture
// half uncovered, the cover with its frame, a trail cut into it, the player
// at its end and a sea ball.
//
//   tarvolk-icon SIZE OUT.png
#include "formats/png.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

struct Rgba {
    double r = 0, g = 0, b = 0, a = 0;
};

Rgba rgb(int hex) { return {((hex >> 16) & 255) / 255.0, ((hex >> 8) & 255) / 255.0, (hex & 255) / 255.0, 1}; }

Rgba mix(Rgba a, Rgba b, double t) {
    t = std::clamp(t, 0.0, 1.0);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

bool inRoundedSquare(double u, double v, double inset, double radius) {
    const double lo = inset + radius, hi = 1 - inset - radius;
    const double dx = std::max({lo - u, 0.0, u - hi}), dy = std::max({lo - v, 0.0, v - hi});
    if (u < inset || u > 1 - inset || v < inset || v > 1 - inset) return false;
    return dx * dx + dy * dy <= radius * radius;
}

bool inBox(double u, double v, double u0, double v0, double u1, double v1) {
    return u >= u0 && u < u1 && v >= v0 && v < v1;
}

// The hidden picture: a synthwave sunset over the sea.
Rgba picture(double u, double v) {
    const double horizon = 0.64;
    if (v < horizon) {
        Rgba sky = v < 0.35 ? mix(rgb(0x1c1246), rgb(0x8a2a84), v / 0.35)
                            : mix(rgb(0x8a2a84), rgb(0xff9a4a), (v - 0.35) / (horizon - 0.35));
        const double dx = u - 0.42, dy = v - horizon;
        const double r = std::sqrt(dx * dx + dy * dy);
        if (r < 0.24) {
            // Stripes cut into the lower half of the sun.
            const double band = (v - 0.5) / 0.028;
            const bool cut = v > 0.5 && std::fmod(band, 2.0) > 1.35;
            if (!cut) sky = mix(rgb(0xffe066), rgb(0xff5e7a), (v - 0.4) / 0.24);
        }
        return sky;
    }
    Rgba sea = mix(rgb(0x2a1460), rgb(0x0c0626), (v - horizon) / (1 - horizon));
    // Glitter of the sun on the water.
    const double row = (v - horizon) / 0.045;
    if (std::fabs(u - 0.42) < 0.16 * (1 - (v - horizon) * 1.6) && std::fmod(row, 1.0) < 0.35)
        sea = mix(sea, rgb(0xff9a4a), 0.8);
    return sea;
}

// The colours the game draws over the picture.
const Rgba COVER = rgb(0x9c3d2b);
const Rgba TRAIL = rgb(0xf4f4f4);
const Rgba PLAYER = rgb(0xffe000);
const Rgba RING = rgb(0x2fd33c);
const Rgba DARK = rgb(0x000000);

constexpr double FIELD0 = 0.12, FIELD1 = 0.88;

// Still covered: the right part of the field, stepped where earlier cuts
// took pieces off it.
bool covered(double u, double v) {
    if (!inBox(u, v, FIELD0, FIELD0, FIELD1, FIELD1)) return false;
    if (v < 0.30) return u > 0.74;
    if (v < 0.52) return u > 0.58;
    return u > 0.50;
}

Rgba shade(double u, double v) {
    const double f = 0.022;  // frame line width
    const bool inOuter = inBox(u, v, FIELD0 - f, FIELD0 - f, FIELD1 + f, FIELD1 + f);
    const bool inField = inBox(u, v, FIELD0, FIELD0, FIELD1, FIELD1);
    if (inOuter && !inField) return COVER;
    if (!inField) return mix(rgb(0x05030c), rgb(0x140b2c), v);
    // The open trail: from the shore into the sea and down.
    const double t = 0.035;
    const bool trail = (inBox(u, v, 0.50, 0.66 - t / 2, 0.70, 0.66 + t / 2)) ||
                       (inBox(u, v, 0.70 - t / 2, 0.66 - t / 2, 0.70 + t / 2, 0.78));
    const bool player = inBox(u, v, 0.70 - 0.045, 0.78 - 0.01, 0.70 + 0.045, 0.78 + 0.08);
    if (player) return PLAYER;
    if (trail) return TRAIL;
    // A sea ball: dark centre, green ring.
    const double bx = u - 0.76, by = v - 0.40;
    const double br = std::sqrt(bx * bx + by * by);
    if (br < 0.075) return br < 0.042 ? DARK : RING;
    return covered(u, v) ? COVER : picture(u, v);
}

}  // namespace

int main(int argc, char** argv) {
    const int size = argc == 3 ? std::atoi(argv[1]) : 0;
    if (size < 16 || size > 1024) {
        std::fprintf(stderr, "usage: tarvolk-icon SIZE OUT.png (SIZE 16 to 1024)\n");
        return 64;
    }
    constexpr int SS = 4;  // samples per pixel side
    std::vector<std::uint8_t> out(static_cast<std::size_t>(size) * size * 4);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            Rgba sum;
            for (int sy = 0; sy < SS; ++sy)
                for (int sx = 0; sx < SS; ++sx) {
                    const double u = (x + (sx + 0.5) / SS) / size, v = (y + (sy + 0.5) / SS) / size;
                    if (!inRoundedSquare(u, v, 0.03, 0.16)) continue;
                    Rgba c = shade(u, v);
                    sum.r += c.r;
                    sum.g += c.g;
                    sum.b += c.b;
                    sum.a += 1;
                }
            std::uint8_t* p = out.data() + (static_cast<std::size_t>(y) * size + x) * 4;
            if (sum.a > 0) {
                // Straight (not premultiplied) alpha.
                p[0] = static_cast<std::uint8_t>(std::lround(255 * sum.r / sum.a));
                p[1] = static_cast<std::uint8_t>(std::lround(255 * sum.g / sum.a));
                p[2] = static_cast<std::uint8_t>(std::lround(255 * sum.b / sum.a));
            }
            p[3] = static_cast<std::uint8_t>(std::lround(255 * sum.a / (SS * SS)));
        }
    std::string error;
    if (!pngfile::writeTrueColour(argv[2], out.data(), size, size, 4, error)) {
        std::fprintf(stderr, "tarvolk-icon: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

// A level picture: hot-air balloons drifting over rolling farmland.
#include "tools/gen_util.h"
#include "tools/generate.h"

#include <array>

namespace pics::gen {

namespace {

Rgb clampRgb(Rgb c) { return {std::clamp(c.r, 0.0, 63.0), std::clamp(c.g, 0.0, 63.0), std::clamp(c.b, 0.0, 63.0)}; }

struct Balloon {
    double x, y, r;  // centre of the envelope and its radius, square units
    Rgb a, b;        // the colours of alternate gores
};

const std::array<Balloon, 6> BALLOONS = {{
    {78, 62, 30, rgb8(230, 60, 50), rgb8(250, 200, 60)},
    {196, 44, 22, rgb8(40, 90, 200), rgb8(240, 240, 230)},
    {262, 96, 15, rgb8(120, 40, 150), rgb8(250, 150, 40)},
    {142, 104, 11, rgb8(30, 150, 90), rgb8(250, 220, 90)},
    {30, 140, 8, rgb8(220, 80, 150), rgb8(90, 200, 230)},
    {298, 34, 7, rgb8(250, 120, 30), rgb8(70, 50, 140)},
}};

// The balloon's colour at (x, y) and how much it covers there, 0 or 1.
bool balloonAt(const Balloon& bl, double x, double y, Rgb& out) {
    const double dx = (x - bl.x) / bl.r, dy = (y - bl.y) / bl.r;
    // The envelope: a circle drawn in to a narrow mouth below.
    const double narrow = dy > 0 ? 1 - 0.55 * smooth(0.0, 1.35, dy) : 1.0;
    const bool envelope = dy < 1.35 && dx * dx + std::min(dy, 0.0) * std::min(dy, 0.0) < narrow * narrow &&
                          (dy <= 0 || std::fabs(dx) < narrow);
    if (envelope) {
        const double across = std::asin(std::clamp(dx / std::max(narrow, 0.05), -1.0, 1.0));
        const int gore = static_cast<int>(std::floor((across + PI / 2) / (PI / 8)));
        const Rgb base = gore % 2 ? bl.a : bl.b;
        // Lit from the upper left, darker towards the rim.
        const double lit = 0.55 + 0.45 * clamp01(0.75 - 0.5 * dx - 0.35 * dy) * std::cos(across * 0.8);
        out = scale(base, lit);
        return true;
    }
    // Ropes down to the basket, then the basket.
    const double top = bl.y + 1.35 * bl.r, basketTop = top + 0.45 * bl.r, basketH = 0.3 * bl.r;
    const double half = 0.28 * bl.r;
    if (y >= basketTop && y <= basketTop + basketH && std::fabs(x - bl.x) < half * 0.8) {
        out = scale(rgb8(120, 70, 30), 0.8 + 0.2 * std::sin(y * 3));
        return true;
    }
    if (y >= top && y < basketTop) {
        const double t = (y - top) / (basketTop - top);
        const double spreadAt = mixd(0.45 * bl.r, half * 0.7, t);
        if (std::fabs(std::fabs(x - bl.x) - spreadAt) < 0.5) {
            out = rgb8(60, 45, 35);
            return true;
        }
    }
    return false;
}

Rgb farmland(double x, double y) {
    const Rgb sky = mix(rgb8(70, 130, 215), rgb8(235, 215, 175), smooth(20, 170, y));
    Rgb c = sky;
    const double cloud = smooth(0.55, 0.75, fbm(x / 70, y / 22, 5, 301)) * (1 - smooth(60, 150, y));
    c = mix(c, rgb8(250, 245, 240), 0.85 * cloud);
    // Three rows of hills, the nearer ones lower on the screen and greener.
    for (int i = 0; i < 3; ++i) {
        const double base = 160 + 28 * i;
        const double ground = base - 22 * fbm(x / (90 - 20 * i), i * 3.1, 3, 310 + static_cast<std::uint32_t>(i));
        if (y < ground) continue;
        const double depth = (y - ground) / (240 - ground);
        // Fields in strips that follow the slope, with hedges between.
        const double strip = (x + (y - ground) * (1.5 - i * 0.4)) / (26 - 5 * i);
        const auto field = static_cast<std::int32_t>(std::floor(strip));
        const std::array<Rgb, 4> crops = {rgb8(110, 170, 60), rgb8(200, 190, 80), rgb8(70, 140, 70),
                                          rgb8(160, 120, 60)};
        Rgb land = crops[hash3(field, i, 320) % 4];
        if (strip - std::floor(strip) < 0.06) land = rgb8(40, 80, 35);
        const Rgb haze = mix(sky, rgb8(120, 150, 170), 0.4);
        c = mix(land, haze, 0.55 - 0.22 * i);
        c = scale(c, 0.85 + 0.2 * (1 - depth) + 0.08 * fbm(x / 5, y / 5, 2, 330));
    }
    for (const Balloon& bl : BALLOONS) {
        Rgb b;
        if (balloonAt(bl, x, y, b)) c = b;
    }
    return clampRgb(c);
}

}  // namespace

Art balloons() { return {render(farmland, 3)}; }

}  // namespace pics::gen

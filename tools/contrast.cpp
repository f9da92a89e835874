/*
 * Judges whether the game's pieces can be told from what lies behind them. Six-bit colours are
 * turned into CIE Lab, and pairs of Lab colours are compared by a CIEDE2000 difference. A Backdrop
 * boils a picture down to its used colours and their pixel counts, so a candidate is compared once
 * per colour and not once per pixel. measureContrast gathers the figures from palette entries 1,
 * 3, 4 and 5, and checkContrast words those below MIN_CONTRAST as problems. fromLab goes the other
 * way, from Lab to a six-bit colour.
 */
#include "tools/contrast.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <utility>

namespace pics {

namespace {

constexpr double PI = 3.14159265358979323846;
constexpr double SMALL_K = 2.0;

// Undoes the sRGB curve, giving light in 0..1. Only the darkest steps take the straight part: 2 of
// 63 is 0.032 and does, 3 of 63 is 0.048 and takes the power.
double linear(double six) {
    const double v = six / 63.0;
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

// Both branches give 24/116 at E, so there is no jump. At t = 0 the result is 16/116, which toLab
// turns into a lightness of 0.
double labF(double t) {
    constexpr double E = 216.0 / 24389, K = 24389.0 / 27;
    return t > E ? std::cbrt(t) : (K * t + 16) / 116;
}

}  // namespace

Lab toLab(Rgb c) {
    const double r = linear(c.r), g = linear(c.g), b = linear(c.b);
    const double x = (0.4124564 * r + 0.3575761 * g + 0.1804375 * b) / 0.95047;
    const double y = 0.2126729 * r + 0.7151522 * g + 0.0721750 * b;
    const double z = (0.0193339 * r + 0.1191920 * g + 0.9503041 * b) / 1.08883;
    const double fx = labF(x), fy = labF(y), fz = labF(z);
    return {116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz)};
}

double deltaE(Rgb a, Rgb b) { return deltaE(toLab(a), toLab(b)); }

bool fromLab(Lab c, Rgb& out) {
    auto inverse = [](double f) { return f * f * f > 216.0 / 24389 ? f * f * f : (116 * f - 16) * 27 / 24389; };
    const double fy = (c.l + 16) / 116, fx = fy + c.a / 500, fz = fy - c.b / 200;
    const double x = inverse(fx) * 0.95047, y = inverse(fy), z = inverse(fz) * 1.08883;
    const double lin[3] = {3.2404542 * x - 1.5371385 * y - 0.4985314 * z,
                           -0.9692660 * x + 1.8760108 * y + 0.0415560 * z,
                           0.0556434 * x - 0.2040259 * y + 1.0572252 * z};
    double six[3];
    for (int k = 0; k < 3; ++k) {
        // The slack of 0.002 absorbs rounding in the matrices, so colours on the gamut's edge are
        // not refused. On failure out keeps its old value.
        if (lin[k] < -0.002 || lin[k] > 1.002) return false;
        const double v = std::clamp(lin[k], 0.0, 1.0);
        const double s = v <= 0.0031308 ? 12.92 * v : 1.055 * std::pow(v, 1 / 2.4) - 0.055;
        six[k] = std::round(s * 63);
    }
    out = {six[0], six[1], six[2]};
    return true;
}

// CIEDE2000: lightness, chroma and hue weighted as eyes weigh them, so that
// strong blues and other vivid colours do not count as far apart as plain Lab
// distance would make them. The pieces are only 4 pixels across, and eyes
// tell such small things apart by lightness far more than by hue: chroma and
// hue count half (the formula's parametric factors kC = kH = 2).
double deltaE(Lab p, Lab q) {
    constexpr double DEG = PI / 180;
    const double c1 = std::hypot(p.a, p.b), c2 = std::hypot(q.a, q.b);
    const double cm7 = std::pow((c1 + c2) / 2, 7);
    // Near grey this reaches 0.5 and stretches a by half; for vivid colours it falls towards 0.
    const double g = 0.5 * (1 - std::sqrt(cm7 / (cm7 + 6103515625.0)));  // 25^7
    const double a1 = p.a * (1 + g), a2 = q.a * (1 + g);
    const double cp1 = std::hypot(a1, p.b), cp2 = std::hypot(a2, q.b);
    auto hueOf = [](double b, double a) {
        if (a == 0 && b == 0) return 0.0;
        const double h = std::atan2(b, a) / DEG;
        return h < 0 ? h + 360 : h;
    };
    const double h1 = hueOf(p.b, a1), h2 = hueOf(q.b, a2);
    const double dl = q.l - p.l, dc = cp2 - cp1;
    double dh = 0;
    // Takes the short way round the wheel: from 350 to 10 degrees the raw -340 becomes 20. With a
    // grey on either side it stays 0.
    if (cp1 * cp2 != 0) dh = h2 - h1 > 180 ? h2 - h1 - 360 : h2 - h1 < -180 ? h2 - h1 + 360 : h2 - h1;
    const double dH = 2 * std::sqrt(cp1 * cp2) * std::sin(dh * DEG / 2);
    const double lm = (p.l + q.l) / 2, cpm = (cp1 + cp2) / 2;
    // A grey has hue 0, so with one grey the plain sum is already the other colour's hue.
    double hm = h1 + h2;
    if (cp1 * cp2 != 0)
        hm = std::fabs(h1 - h2) > 180 ? (h1 + h2 < 360 ? (h1 + h2 + 360) / 2 : (h1 + h2 - 360) / 2) : (h1 + h2) / 2;
    const double t = 1 - 0.17 * std::cos((hm - 30) * DEG) + 0.24 * std::cos(2 * hm * DEG) +
                     0.32 * std::cos((3 * hm + 6) * DEG) - 0.20 * std::cos((4 * hm - 63) * DEG);
    const double l50 = (lm - 50) * (lm - 50);
    const double sl = 1 + 0.015 * l50 / std::sqrt(20 + l50), sc = 1 + 0.045 * cpm, sh = 1 + 0.015 * cpm * t;
    const double cpm7 = std::pow(cpm, 7);
    const double rt = -2 * std::sqrt(cpm7 / (cpm7 + 6103515625.0)) *
                      std::sin(60 * DEG * std::exp(-((hm - 275) / 25) * ((hm - 275) / 25)));
    const double x = dl / sl, y = dc / (SMALL_K * sc), z = dH / (SMALL_K * sh);
    // rt can be negative, but its size stays below 2 sin 60 = 1.73, so the sum under the root
    // cannot drop below zero.
    return std::sqrt(x * x + y * y + z * z + rt * y * z);
}

Backdrop::Backdrop(const RawPicture& p) {
    std::array<std::uint32_t, 256> count{};
    for (std::uint8_t px : p.pixels) ++count[px];
    for (int i = 0; i < 256; ++i)
        if (count[i]) colours_.emplace_back(toLab(paletteEntry(p, i)), count[i]);
}

double Backdrop::contrast(Lab c) const {
    std::array<std::pair<double, std::uint32_t>, 256> byDifference;
    std::size_t n = 0;
    for (const auto& [lab, count] : colours_) byDifference[n++] = {deltaE(lab, c), count};
    // Sorted by difference, so the walk below starts with the pixels the colour is hardest to tell
    // from.
    std::sort(byDifference.begin(), byDifference.begin() + static_cast<std::ptrdiff_t>(n));
    const double spare = PICTURE_SPARE_SHARE * IMAGE_BYTES;
    double seen = 0;
    for (std::size_t i = 0; i < n; ++i) {
        seen += byDifference[i].second;
        if (seen > spare) return byDifference[i].first;
    }
    // Reached only when the pixels counted do not exceed the spare share, as with an empty
    // picture; the 0 then counts as no contrast.
    return 0;
}

double pictureContrast(const RawPicture& p, Rgb c) { return Backdrop(p).contrast(toLab(c)); }

std::vector<PieceContrast> measureContrast(const RawPicture& p) {
    const Rgb trail = paletteEntry(p, 1), cover = paletteEntry(p, 3);
    const Rgb ring = paletteEntry(p, 4), player = paletteEntry(p, 5);
    return {
        {"player", "cover", 5, deltaE(player, cover)},         {"player", "picture", 5, pictureContrast(p, player)},
        {"trail", "cover", 1, deltaE(trail, cover)},           {"sea ball", "cover", 4, deltaE(ring, cover)},
        {"land ball", "picture", 4, pictureContrast(p, ring)},
    };
}

std::vector<std::string> checkContrast(const RawPicture& p) {
    std::vector<std::string> problems;
    for (const PieceContrast& c : measureContrast(p)) {
        if (c.value >= MIN_CONTRAST) continue;
        char line[160];
        // Rounded down because %.0f would print 19.7 as 20 and the line would read "contrast 20,
        // below 20".
        std::snprintf(line, sizeof line, "the %s (colour %d) hardly shows on the %s: contrast %.0f, below %.0f",
                      c.piece, c.colour, c.against, std::floor(c.value), MIN_CONTRAST);
        problems.emplace_back(line);
    }
    return problems;
}

}  // namespace pics

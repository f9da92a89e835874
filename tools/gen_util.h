// Small drawing kit for the default pictures: noise, gradients, shapes.
// Everything is plain double and integer arithmetic: the same bytes on every run.
#pragma once

#include "tools/colour.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

namespace pics::gen {

constexpr double PI = 3.14159265358979323846;

inline double clamp01(double v) { return v < 0 ? 0 : v > 1 ? 1 : v; }
inline double smooth(double e0, double e1, double x) {
    const double t = clamp01((x - e0) / (e1 - e0));
    return t * t * (3 - 2 * t);
}
inline double mixd(double a, double b, double t) { return a + (b - a) * t; }
inline Rgb mix(Rgb a, Rgb b, double t) { return {mixd(a.r, b.r, t), mixd(a.g, b.g, t), mixd(a.b, b.b, t)}; }
inline Rgb add(Rgb a, Rgb b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }
inline Rgb scale(Rgb a, double k) { return {a.r * k, a.g * k, a.b * k}; }
inline Rgb rgb8(int r, int g, int b) { return {r * 63.0 / 255, g * 63.0 / 255, b * 63.0 / 255}; }
// Lighter, as light adds up: screen blend.
inline Rgb screen(Rgb a, Rgb b) {
    auto s = [](double x, double y) { return 63 - (63 - x) * (63 - y) / 63; };
    return {s(a.r, b.r), s(a.g, b.g), s(a.b, b.b)};
}

// Integer hash of a lattice point: the source of all randomness here.
inline std::uint32_t hash3(std::int32_t x, std::int32_t y, std::uint32_t seed) {
    std::uint32_t h = seed * 0x9E3779B1u;
    h ^= static_cast<std::uint32_t>(x) * 0x85EBCA77u;
    h = (h << 13) | (h >> 19);
    h ^= static_cast<std::uint32_t>(y) * 0xC2B2AE3Du;
    h *= 0x27D4EB2Fu;
    h ^= h >> 15;
    h *= 0x165667B1u;
    h ^= h >> 13;
    return h;
}
inline double hash01(std::int32_t x, std::int32_t y, std::uint32_t seed) {
    return (hash3(x, y, seed) & 0xFFFFFF) / double(0x1000000);
}

inline double valueNoise(double x, double y, std::uint32_t seed) {
    const double fx = std::floor(x), fy = std::floor(y);
    const auto ix = static_cast<std::int32_t>(fx), iy = static_cast<std::int32_t>(fy);
    double tx = x - fx, ty = y - fy;
    tx = tx * tx * tx * (tx * (tx * 6 - 15) + 10);
    ty = ty * ty * ty * (ty * (ty * 6 - 15) + 10);
    const double a = hash01(ix, iy, seed), b = hash01(ix + 1, iy, seed);
    const double c = hash01(ix, iy + 1, seed), d = hash01(ix + 1, iy + 1, seed);
    return mixd(mixd(a, b, tx), mixd(c, d, tx), ty);
}

// Fractal sum of value noise, 0..1.
inline double fbm(double x, double y, int octaves, std::uint32_t seed, double gain = 0.5) {
    double sum = 0, amp = 1, norm = 0;
    for (int i = 0; i < octaves; ++i) {
        sum += amp * valueNoise(x, y, seed + static_cast<std::uint32_t>(i) * 101u);
        norm += amp;
        amp *= gain;
        x = x * 2.03 + 17.1;
        y = y * 2.03 + 5.3;
    }
    return sum / norm;
}

// Ridged noise for mountain crests, 0..1.
inline double ridged(double x, double y, int octaves, std::uint32_t seed) {
    double sum = 0, amp = 0.5, norm = 0;
    for (int i = 0; i < octaves; ++i) {
        const double n = 1 - std::fabs(valueNoise(x, y, seed + static_cast<std::uint32_t>(i)) * 2 - 1);
        sum += amp * n * n;
        norm += amp;
        amp *= 0.5;
        x *= 2.1;
        y *= 2.1;
    }
    return sum / norm;
}

// A colour ramp through stops at positions 0..1.
class Gradient {
public:
    Gradient(std::initializer_list<std::pair<double, Rgb>> stops) : stops_(stops) {}
    Rgb at(double t) const {
        if (t <= stops_.front().first) return stops_.front().second;
        for (std::size_t i = 1; i < stops_.size(); ++i)
            if (t <= stops_[i].first) {
                const double u = (t - stops_[i - 1].first) / (stops_[i].first - stops_[i - 1].first);
                return mix(stops_[i - 1].second, stops_[i].second, u * u * (3 - 2 * u));
            }
        return stops_.back().second;
    }
    // Wraps around: for cyclic colouring of fractals.
    Rgb cyclic(double t) const { return at(t - std::floor(t)); }

private:
    std::vector<std::pair<double, Rgb>> stops_;
};

// Stars on a jittered grid: brightness at (x, y).
inline double stars(double x, double y, double cell, double density, std::uint32_t seed) {
    const double gx = x / cell, gy = y / cell;
    const auto cx = static_cast<std::int32_t>(std::floor(gx)), cy = static_cast<std::int32_t>(std::floor(gy));
    double best = 0;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const std::int32_t ax = cx + dx, ay = cy + dy;
            if (hash01(ax, ay, seed) > density) continue;
            const double sx = ax + hash01(ax, ay, seed + 1), sy = ay + hash01(ax, ay, seed + 2);
            const double mag = 0.3 + 0.7 * std::pow(hash01(ax, ay, seed + 3), 3.0);
            const double d = std::hypot((gx - sx) * cell, (gy - sy) * cell);
            best = std::max(best, mag * std::exp(-d * d / (0.35 + 0.9 * mag)));
        }
    return best;
}

inline double segmentDistance(double px, double py, double ax, double ay, double bx, double by) {
    const double vx = bx - ax, vy = by - ay;
    const double wx = px - ax, wy = py - ay;
    const double len2 = vx * vx + vy * vy;
    const double t = len2 > 0 ? std::clamp((wx * vx + wy * vy) / len2, 0.0, 1.0) : 0.0;
    return std::hypot(wx - t * vx, wy - t * vy);
}

// The screen shows its 320x200 pixels at 4:3, each 1.2 times as tall as wide:
// pictures are drawn on a square grid of 320x240 units squeezed into 200 rows.
constexpr double PIXEL_ASPECT = 1.2;
constexpr double UNITS_H = 240;

// Renders f(x, y), x in 0..320 and y in 0..240 square units, over the 320x200
// screen with ss x ss samples per pixel.
std::vector<Rgb> render(const std::function<Rgb(double, double)>& f, int ss);

// A 320x200 image one can paint on after rendering.
struct Canvas {
    std::vector<Rgb> px;
    Rgb& at(int x, int y) { return px[static_cast<std::size_t>(y * 320 + x)]; }
    // Blends colour c at coverage a (0..1) into pixel (x, y), when on the screen.
    void blend(int x, int y, Rgb c, double a) {
        if (x < 0 || y < 0 || x >= 320 || y >= 200 || a <= 0) return;
        Rgb& p = at(x, y);
        p = mix(p, c, std::min(a, 1.0));
    }
};

// The tool's own 5x7 letters: fills (x, y, scale) cells of lit dots.
// Returns the advance in pixels of the text drawn.
int drawText(Canvas& c, int x, int y, const char* text, int scale, Rgb colour, Rgb shadow, bool withShadow = true);
int textWidth(const char* text, int scale);

}  // namespace pics::gen

/*
 * Reduces a true-colour image to a 256-entry palette picture and manages the seven low entries
 * that carry fixed roles. quantise fills entries 7 to 255 and points the pixels at them, leaving 0
 * to 6 alone. chooseRoles must come after it, because it measures candidate colours against the
 * palette and pixels already in the picture; it then writes entries 0 to 6 without touching the
 * pixels. checkRoles judges a picture by its palette and pixels alone, however they were made. All
 * components are on a 0 to 63 scale, and colourDistance is the common measure for choosing,
 * checking and quantising.
 */
#include "tools/colour.h"

#include "tools/contrast.h"
#include "tools/roles.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <numeric>

namespace pics {

namespace {

constexpr int FIRST_FREE = 7;
// 249 entries, indices 7 to 255, so the highest pixel value still fits a byte.
constexpr int FREE_COLOURS = 256 - FIRST_FREE;

// Thresholds shared by the chooser and the check.
constexpr double COVER_RADIUS = 12.0;
constexpr double COVER_MAX_SHARE = 0.05;
// Stricter than COVER_MAX_SHARE, and roleOptions pairs it with a radius of 16 instead of 12.
constexpr double COVER_KEPT_SHARE = 0.02;
constexpr double ROLE_MIN_DISTANCE = 18.0;
// A ball or the player this close to much of the picture is hard to follow.
constexpr double STANDOUT_RADIUS = 22.0;
constexpr double STANDOUT_MAX_SHARE = 0.04;

// Rounds to the nearest step and clamps: 62.6 becomes 63, -3 becomes 0. The palette is three bytes
// per entry, red first.
void setEntry(RawPicture& p, int i, Rgb c) {
    auto q = [](double v) { return static_cast<std::uint8_t>(std::clamp(static_cast<int>(std::lround(v)), 0, 63)); };
    p.palette[3 * i] = q(c.r);
    p.palette[3 * i + 1] = q(c.g);
    p.palette[3 * i + 2] = q(c.b);
}

// Zero for any grey and 63 for a pure full primary; tells greys from strong colours.
double saturationSpan(Rgb c) { return std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b}); }

// Pixel counts per palette index.
std::array<std::uint32_t, 256> histogram(const RawPicture& p) {
    std::array<std::uint32_t, 256> h{};
    for (std::uint8_t px : p.pixels) ++h[px];
    return h;
}

// Share of the picture, 0 to 1, whose colour lies strictly within radius of c. It weighs palette
// entries by their pixel counts, so a call costs 256 steps rather than a pass over the image, and
// an entry no pixel uses adds nothing. Taking the histogram as an argument lets roleOptions count
// once for many candidates.
double nearShareWith(const RawPicture& p, const std::array<std::uint32_t, 256>& h, Rgb c, double radius) {
    std::uint64_t near = 0;
    for (int i = 0; i < 256; ++i)
        if (h[i] && colourDistance(paletteEntry(p, i), c) < radius) near += h[i];
    return static_cast<double>(near) / IMAGE_BYTES;
}

}  // namespace

// Euclidean distance with red, green and blue weighted 2/3, 4/3 and 1. A step of 18 in green alone
// gives 20.8 and passes ROLE_MIN_DISTANCE; the same step in red gives 14.7 and does not.
// widestAxis repeats these weights, so change both together.
double colourDistance(Rgb a, Rgb b) {
    const double dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
    return std::sqrt((2 * dr * dr + 4 * dg * dg + 3 * db * db) / 3.0);
}

// The weights add up to 1, so the result stays on the 0 to 63 scale of the components.
double luma(Rgb c) { return 0.30 * c.r + 0.59 * c.g + 0.11 * c.b; }

Rgb paletteEntry(const RawPicture& p, int i) {
    return {double(p.palette[3 * i]), double(p.palette[3 * i + 1]), double(p.palette[3 * i + 2])};
}

double nearShare(const RawPicture& p, Rgb c, double radius) { return nearShareWith(p, histogram(p), c, radius); }

// Needs the finished pixels and their palette entries. The result can serve several setRoles calls
// with different order or avoid values on the same picture: quantised pixels use no index below 7,
// so rewriting the roles does not alter what was measured.
std::shared_ptr<const roles::Options> roleOptions(const RawPicture& p) {
    const auto h = histogram(p);
    roles::Rules rules;
    // Four units wider than the radius in checkRoles, so near misses count here too.
    rules.coverShare = [&](Rgb c) { return nearShareWith(p, h, c, COVER_RADIUS + 4); };
    rules.keptShare = COVER_KEPT_SHARE;
    rules.standsOut = [&](Rgb c) { return nearShareWith(p, h, c, STANDOUT_RADIUS) <= STANDOUT_MAX_SHARE; };
    rules.apart = [](Rgb a, Rgb b) { return colourDistance(a, b) >= ROLE_MIN_DISTANCE; };
    return std::make_shared<const roles::Options>(Backdrop(p), rules);
}

// Overwrites entries 0 to 6 only. Black, the dark grey and the pale blue are constants that meet
// the limits in checkRoles: the last has a luma of about 53.8 against the 38 required.
void setRoles(RawPicture& p, const roles::Options& options, std::size_t order, const std::vector<Rgb>& avoid) {
    const roles::Choice c = options.choose(order, avoid);
    setEntry(p, 0, {0, 0, 0});
    setEntry(p, 1, c.light);
    setEntry(p, 2, {18, 18, 18});
    setEntry(p, 3, c.cover);
    setEntry(p, 4, c.ring);
    setEntry(p, 5, c.player);
    setEntry(p, 6, {50, 54, 63});
}

void chooseRoles(RawPicture& p, std::size_t order, const std::vector<Rgb>& avoid) {
    setRoles(p, *roleOptions(p), order, avoid);
}

// Collects all problems instead of stopping at the first; an empty result means the picture
// passes.
std::vector<std::string> checkRoles(const RawPicture& p) {
    std::vector<std::string> problems;
    auto say = [&](const std::string& what) { problems.push_back(what); };
    auto num = [](double v) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.0f", v);
        return std::string(buf);
    };
    Rgb e[7];
    for (int i = 0; i < 7; ++i) e[i] = paletteEntry(p, i);
    if (e[0].r != 0 || e[0].g != 0 || e[0].b != 0) say("colour 0 is not black");
    if (luma(e[1]) < 38) say("colour 1 is not bright (lightness " + num(luma(e[1])) + ")");
    // Dark but distinct from black, with up to 10 steps of tint allowed.
    const double m2 = std::max({e[2].r, e[2].g, e[2].b});
    if (m2 < 6 || m2 > 28 || saturationSpan(e[2]) > 10) say("colour 2 is not a dark grey");
    // For a grey, distance from black is about 1.73 times its level, so level 7 passes and level 6
    // does not.
    if (colourDistance(e[3], Rgb{}) < 12) say("colour 3 (cover) is too close to black");
    const double share = nearShare(p, e[3], COVER_RADIUS);
    if (share > COVER_MAX_SHARE) say("colour 3 (cover) looks like " + num(share * 100) + "% of the picture");
    if (std::max({e[4].r, e[4].g, e[4].b}) < 40 || saturationSpan(e[4]) < 24) say("colour 4 is not a strong colour");
    // The luma limit rules out colours that are strong in one weak channel: pure blue at 63 has a
    // luma of only 6.9.
    if (std::max({e[5].r, e[5].g, e[5].b}) < 48 || luma(e[5]) < 24) say("colour 5 is not bright");
    for (const auto& [index, what] : {std::pair{4, "(ball rings)"}, std::pair{5, "(player)"}}) {
        const double like = nearShare(p, e[index], STANDOUT_RADIUS);
        if (like > STANDOUT_MAX_SHARE)
            say("colour " + std::to_string(index) + " " + what + " looks like " + num(like * 100) + "% of the picture");
    }
    if (luma(e[6]) < 38) say("colour 6 is not light (lightness " + num(luma(e[6])) + ")");
    // Every pairing of light, cover, ring and player. The black and the two fixed greys are not
    // compared with them.
    const int pairs[][2] = {{1, 3}, {4, 3}, {5, 3}, {1, 4}, {1, 5}, {4, 5}};
    for (const auto& pr : pairs) {
        const double d = colourDistance(e[pr[0]], e[pr[1]]);
        if (d < ROLE_MIN_DISTANCE)
            say("colours " + std::to_string(pr[0]) + " and " + std::to_string(pr[1]) + " are too alike");
    }
    return problems;
}

// ---------------------------------------------------------------------------
// Quantiser: median cut over the six-bit histogram, a few k-means rounds, then
// serpentine Floyd-Steinberg diffusion against the final palette.

namespace {

// One occupied cell of the six-bit colour grid; weight is the number of image pixels that fall in
// it.
struct Bin {
    Rgb c;
    double weight;
};

// A half-open range of the bins vector. Sorting within one box leaves the ranges of the others
// valid. A score of -1 marks a box with a single bin, which cannot be split.
struct Box {
    std::size_t begin, end;
    double score;
};

// Average weighted by pixel count; an empty range gives black rather than a division by zero.
Rgb mean(const std::vector<Bin>& bins, std::size_t b, std::size_t e) {
    Rgb s{};
    double w = 0;
    for (std::size_t i = b; i < e; ++i) {
        s.r += bins[i].c.r * bins[i].weight;
        s.g += bins[i].c.g * bins[i].weight;
        s.b += bins[i].c.b * bins[i].weight;
        w += bins[i].weight;
    }
    if (w > 0) s = {s.r / w, s.g / w, s.b / w};
    return s;
}

// Splits by the weighted spread along the widest axis.
int widestAxis(const std::vector<Bin>& bins, std::size_t b, std::size_t e, double& spread) {
    double lo[3] = {1e9, 1e9, 1e9}, hi[3] = {-1e9, -1e9, -1e9};
    for (std::size_t i = b; i < e; ++i) {
        const double v[3] = {bins[i].c.r, bins[i].c.g, bins[i].c.b};
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::min(lo[k], v[k]);
            hi[k] = std::max(hi[k], v[k]);
        }
    }
    // Square roots of the colourDistance weights turn a span into the distance it stands for.
    // Spans of 10, 8 and 9 become 8.2, 9.2 and 9, so green is split although red is numerically
    // widest.
    const double wts[3] = {2.0 / 3, 4.0 / 3, 1.0};
    int axis = 0;
    spread = -1;
    for (int k = 0; k < 3; ++k) {
        const double s = (hi[k] - lo[k]) * std::sqrt(wts[k]);
        if (s > spread) {
            spread = s;
            axis = k;
        }
    }
    return axis;
}

double component(const Rgb& c, int axis) { return axis == 0 ? c.r : axis == 1 ? c.g : c.b; }

}  // namespace

// The image must hold SCREEN_W * SCREEN_H colours, row by row, since the diffusion pass indexes it
// that way.
void quantise(const std::vector<Rgb>& image, RawPicture& out) {
    // Histogram on the DAC's own grid.
    std::vector<double> weight(64 * 64 * 64, 0.0);
    // Packs the rounded colour into 18 bits, red highest: (1, 2, 3) gives 4096 + 128 + 3 = 4227.
    auto key = [](Rgb c) {
        auto q = [](double v) { return std::clamp(static_cast<int>(std::lround(v)), 0, 63); };
        return (q(c.r) << 12) | (q(c.g) << 6) | q(c.b);
    };
    for (const Rgb& c : image) weight[static_cast<std::size_t>(key(c))] += 1.0;
    std::vector<Bin> bins;
    for (int k = 0; k < 64 * 64 * 64; ++k)
        if (weight[k] > 0) bins.push_back({{double(k >> 12), double((k >> 6) & 63), double(k & 63)}, weight[k]});

    std::vector<Rgb> palette;
    // With 249 distinct grid colours or fewer, each gets its own entry and no averaging is needed.
    if (bins.size() <= FREE_COLOURS) {
        for (const Bin& b : bins) palette.push_back(b.c);
    } else {
        std::vector<Box> boxes{{0, bins.size(), 0}};
        auto score = [&](Box& bx) {
            double spread;
            widestAxis(bins, bx.begin, bx.end, spread);
            double w = 0;
            for (std::size_t i = bx.begin; i < bx.end; ++i) w += bins[i].weight;
            // The root of the weight keeps large flat areas from taking all the splits from small
            // but varied ones.
            bx.score = bx.end - bx.begin > 1 ? spread * std::sqrt(w) : -1;
        };
        score(boxes[0]);
        while (boxes.size() < FREE_COLOURS) {
            std::size_t pickIndex = 0;
            for (std::size_t i = 1; i < boxes.size(); ++i)
                if (boxes[i].score > boxes[pickIndex].score) pickIndex = i;
            Box bx = boxes[pickIndex];
            // A guard: with more bins than boxes, some box still holds at least two.
            if (bx.score < 0) break;
            double spread;
            const int axis = widestAxis(bins, bx.begin, bx.end, spread);
            std::sort(bins.begin() + static_cast<std::ptrdiff_t>(bx.begin),
                      bins.begin() + static_cast<std::ptrdiff_t>(bx.end), [axis](const Bin& a, const Bin& b) {
                          // Bins level on the axis are ordered by a value unique to each grid
                          // colour, so the order, and with it the palette, does not depend on the
                          // sort algorithm.
                          const double ca = component(a.c, axis), cb = component(b.c, axis);
                          if (ca != cb) return ca < cb;
                          return (a.c.r + 64 * a.c.g + 4096 * a.c.b) < (b.c.r + 64 * b.c.g + 4096 * b.c.b);
                      });
            double total = 0;
            for (std::size_t i = bx.begin; i < bx.end; ++i) total += bins[i].weight;
            double run = 0;
            std::size_t cut = bx.begin + 1;
            // Cuts at the weighted median but stops one bin short of the end, so neither half is
            // empty. Weights 1, 1, 6 never reach the half of 4 in time and split as {1, 1} and
            // {6}.
            for (std::size_t i = bx.begin; i < bx.end - 1; ++i) {
                run += bins[i].weight;
                cut = i + 1;
                if (run >= total / 2) break;
            }
            Box a{bx.begin, cut, 0}, b{cut, bx.end, 0};
            score(a);
            score(b);
            boxes[pickIndex] = a;
            boxes.push_back(b);
        }
        for (const Box& bx : boxes) palette.push_back(mean(bins, bx.begin, bx.end));

        // Lloyd rounds over the histogram.
        for (int round = 0; round < 4; ++round) {
            std::vector<Rgb> sum(palette.size());
            std::vector<double> w(palette.size(), 0.0);
            for (const Bin& b : bins) {
                std::size_t best = 0;
                double bd = 1e18;
                for (std::size_t i = 0; i < palette.size(); ++i) {
                    const double d = colourDistance(b.c, palette[i]);
                    if (d < bd) {
                        bd = d;
                        best = i;
                    }
                }
                sum[best].r += b.c.r * b.weight;
                sum[best].g += b.c.g * b.weight;
                sum[best].b += b.c.b * b.weight;
                w[best] += b.weight;
            }
            // An entry that attracted no bins keeps its place.
            for (std::size_t i = 0; i < palette.size(); ++i)
                if (w[i] > 0) palette[i] = {sum[i].r / w[i], sum[i].g / w[i], sum[i].b / w[i]};
        }
    }
    // Rounded before diffusion so that errors are measured against the colours setEntry really
    // stores.
    for (Rgb& c : palette) {
        c.r = std::clamp(std::round(c.r), 0.0, 63.0);
        c.g = std::clamp(std::round(c.g), 0.0, 63.0);
        c.b = std::clamp(std::round(c.b), 0.0, 63.0);
    }
    // Unused entries become black; pixels cannot point at them, as the search below covers the
    // palette vector only.
    for (std::size_t i = 0; i < FREE_COLOURS; ++i) {
        const Rgb c = i < palette.size() ? palette[i] : Rgb{};
        setEntry(out, FIRST_FREE + static_cast<int>(i), c);
    }

    // Error diffusion, a little damped so flat areas stay quiet.
    std::vector<Rgb> work = image;
    constexpr double DAMP = 0.8;
    // Nearest entry per grid colour, -1 until looked up. It stays valid because the palette no
    // longer changes.
    std::vector<std::int32_t> cache(64 * 64 * 64, -1);
    for (int y = 0; y < SCREEN_H; ++y) {
        const bool rev = y & 1;
        for (int n = 0; n < SCREEN_W; ++n) {
            const int x = rev ? SCREEN_W - 1 - n : n;
            Rgb c = work[static_cast<std::size_t>(y * SCREEN_W + x)];
            // Diffused error can push a value out of range. Clamping first drops the excess, so it
            // is not passed on and built up further along.
            c.r = std::clamp(c.r, 0.0, 63.0);
            c.g = std::clamp(c.g, 0.0, 63.0);
            c.b = std::clamp(c.b, 0.0, 63.0);
            const int k = key(c);
            int best = cache[static_cast<std::size_t>(k)];
            if (best < 0) {
                double bd = 1e18;
                // Searches from the grid colour, not the exact one, so a cached answer does not
                // depend on which pixel asked first.
                const Rgb g{double(k >> 12), double((k >> 6) & 63), double(k & 63)};
                for (std::size_t i = 0; i < palette.size(); ++i) {
                    const double d = colourDistance(g, palette[i]);
                    if (d < bd) {
                        bd = d;
                        best = static_cast<int>(i);
                    }
                }
                cache[static_cast<std::size_t>(k)] = best;
            }
            const Rgb q = palette[static_cast<std::size_t>(best)];
            out.pixels[static_cast<std::size_t>(y * SCREEN_W + x)] = static_cast<std::uint8_t>(FIRST_FREE + best);
            // A value of 30 drawn as 25 passes on 4 of its 5: 1.75 ahead, 0.75 below and behind,
            // 1.25 below, 0.25 below and ahead.
            const Rgb err{(c.r - q.r) * DAMP, (c.g - q.g) * DAMP, (c.b - q.b) * DAMP};
            auto spread = [&](int dx, int dy, double f) {
                // dx counts in the direction of travel, so it is mirrored on odd rows; otherwise
                // error would land on pixels already drawn. Error that falls off the edges is
                // dropped.
                const int xx = rev ? x - dx : x + dx, yy = y + dy;
                if (xx < 0 || xx >= SCREEN_W || yy >= SCREEN_H) return;
                Rgb& t = work[static_cast<std::size_t>(yy * SCREEN_W + xx)];
                t.r += err.r * f;
                t.g += err.g * f;
                t.b += err.b * f;
            };
            spread(1, 0, 7.0 / 16);
            spread(-1, 1, 3.0 / 16);
            spread(0, 1, 5.0 / 16);
            spread(1, 1, 1.0 / 16);
        }
    }
}

}  // namespace pics

#include "tools/roles.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace pics::roles {

namespace {

constexpr double PI = 3.14159265358979323846;
// Successive pictures' cover hues lie this far apart round the wheel, so no
// two neighbours and few pictures of a file share one.
constexpr double GOLDEN_ANGLE = 137.50776;
// Covers tried, nearest the call first, and rings and players tried together.
// A cover this far from the ones before it tells the levels apart.
constexpr double NEIGHBOUR_APART = 18.0;
// The most of the picture a cover may look like when no other differs from
// the cover before it; below what the check allows.
constexpr double LOOSE_SHARE = 0.04;
constexpr std::size_t COVERS_TRIED = 32;
constexpr std::size_t FINALISTS = 40;
// Pieces that reach this contrast read well: past it the cover's variety counts.
constexpr double COMFORTABLE = 1.25 * MIN_CONTRAST;

using Calm = Options::Calm;
using Piece = Options::Piece;

// Calm colours: middling lightness and strength, no muddy dark yellows.
std::vector<Calm> calmCovers(const Rules& rules) {
    std::vector<Calm> v;
    for (double l : {38.0, 46.0, 54.0, 62.0})
        for (double c : {24.0, 32.0, 40.0})
            for (int h = 0; h < 360; h += 10) {
                Rgb rgb;
                if (h >= 50 && h <= 140 && l < 54) continue;
                if (!fromLab({l, c * std::cos(h * PI / 180), c * std::sin(h * PI / 180)}, rgb)) continue;
                const double span = std::max({rgb.r, rgb.g, rgb.b}) - std::min({rgb.r, rgb.g, rgb.b});
                if (luma(rgb) < 9 || luma(rgb) > 46 || colourDistance(rgb, Rgb{}) < 20 || span < 12) continue;
                v.push_back({rgb, l, c, double(h), rules.coverShare(rgb)});
            }
    return v;
}

struct Tried {
    Rgb rgb;
    double cost;  // how far from what this place in the file calls for
};

// The calm covers worth trying here, nearest the call first. The cover must
// not look like the picture; if every calm one does, the ones it looks least
// like. Those like a cover in avoid go too, while others are left.
std::vector<Tried> coversToTry(const std::vector<Calm>& calm, double keptShare, std::size_t order,
                               const std::vector<Rgb>& avoid) {
    const double hue = std::fmod(35 + GOLDEN_ANGLE * static_cast<double>(order), 360);
    const double lightness = 40 + 6 * static_cast<double>(order % 5);
    const double chroma = 24 + 8 * static_cast<double>(order % 3);
    double least = 1;
    for (const Calm& c : calm) least = std::min(least, c.share);
    // Unlike all of avoid, else unlike the last of them, else any; a cover
    // unlike the last may look like a little more of the picture.
    std::vector<Tried> tiers[3];
    for (const double limit : {std::max(keptShare, least), std::max(LOOSE_SHARE, least)}) {
        for (auto& t : tiers) t.clear();
        for (const Calm& c : calm) {
            if (c.share > limit) continue;
            const double turn = std::fabs(std::remainder(c.h - hue, 360.0)) / 180;
            const Tried t{c.rgb, turn + std::fabs(c.l - lightness) / 48 + std::fabs(c.c - chroma) / 64};
            auto like = [&](Rgb a) { return colourDistance(a, c.rgb) < NEIGHBOUR_APART; };
            const bool likeLast = !avoid.empty() && like(avoid.back());
            tiers[likeLast ? 2 : std::any_of(avoid.begin(), avoid.end(), like) ? 1 : 0].push_back(t);
        }
        if (!tiers[0].empty() || !tiers[1].empty()) break;
    }
    std::vector<Tried> v = !tiers[0].empty() ? tiers[0] : !tiers[1].empty() ? tiers[1] : tiers[2];
    std::stable_sort(v.begin(), v.end(), [](const Tried& a, const Tried& b) { return a.cost < b.cost; });
    if (v.size() > COVERS_TRIED) v.resize(COVERS_TRIED);
    return v;
}

// Strong (ring) or bright (player) colours on a coarse grid of the DAC's cube.
std::vector<Piece> pieceCandidates(bool strong, const Backdrop& picture, const Rules& rules) {
    std::vector<Piece> v;
    for (int r = 0; r <= 64; r += 4)
        for (int g = 0; g <= 64; g += 4)
            for (int b = 0; b <= 64; b += 4) {
                const Rgb c{double(std::min(r, 63)), double(std::min(g, 63)), double(std::min(b, 63))};
                const double top = std::max({c.r, c.g, c.b}), span = top - std::min({c.r, c.g, c.b});
                if (strong ? top >= 44 && span >= 28 : top >= 52 && luma(c) >= 28) {
                    const Lab lab = toLab(c);
                    v.push_back({c, lab, picture.contrast(lab), rules.standsOut(c)});
                }
            }
    return v;
}

// The best candidates against this cover and light colour, best first.
std::vector<Piece> finalists(std::vector<Piece> all, Rgb cover, Rgb light, const std::function<bool(Rgb, Rgb)>& apart) {
    const Lab coverLab = toLab(cover), lightLab = toLab(light);
    std::vector<Piece> kept;
    for (Piece& c : all) {
        c.score = std::min({deltaE(c.lab, coverLab), deltaE(c.lab, lightLab), c.onPicture});
        if (c.standsOut && apart(c.rgb, cover) && apart(c.rgb, light)) kept.push_back(c);
    }
    std::vector<Piece>& from = kept.empty() ? all : kept;
    const auto cut = from.begin() + static_cast<std::ptrdiff_t>(std::min(FINALISTS, from.size()));
    std::partial_sort(from.begin(), cut, from.end(), [](const Piece& a, const Piece& b) {
        if (a.score != b.score) return a.score > b.score;
        return a.rgb.r + 64 * a.rgb.g + 4096 * a.rgb.b < b.rgb.r + 64 * b.rgb.g + 4096 * b.rgb.b;
    });
    return {from.begin(), cut};
}

const std::vector<Rgb>& lightCandidates() {
    static const std::vector<Rgb> list = {{63, 63, 63}, {63, 63, 36}, {44, 63, 63}, {63, 50, 58}};
    return list;
}

}  // namespace

Options::Options(const Backdrop& picture, const Rules& rules)
    : apart_(rules.apart),
      keptShare_(rules.keptShare),
      calm_(calmCovers(rules)),
      rings_(pieceCandidates(true, picture, rules)),
      players_(pieceCandidates(false, picture, rules)) {}

Choice Options::choose(std::size_t order, const std::vector<Rgb>& avoid) const {
    Choice best{};
    double bestScore = -1e9;
    for (const Tried& cover : coversToTry(calm_, keptShare_, order, avoid)) {
        Rgb light = lightCandidates().front();
        for (Rgb c : lightCandidates())
            if (deltaE(c, cover.rgb) > deltaE(light, cover.rgb) + 1e-9) light = c;
        const std::vector<Piece> r = finalists(rings_, cover.rgb, light, apart_);
        const std::vector<Piece> p = finalists(players_, cover.rgb, light, apart_);
        for (const Piece& ring : r)
            for (const Piece& player : p) {
                const double pieces = std::min({ring.score, player.score, deltaE(ring.lab, player.lab)});
                // Falling short of what reads costs most, then the cover's variety.
                double score = std::min(pieces, COMFORTABLE) + 3 * std::min(pieces - MIN_CONTRAST, 0.0) -
                               4 * cover.cost + 0.001 * (ring.score + player.score);
                if (!apart_(ring.rgb, player.rgb)) score -= 1000;
                if (score > bestScore + 1e-9) {
                    bestScore = score;
                    best = {cover.rgb, light, ring.rgb, player.rgb};
                }
            }
    }
    return best;
}

}  // namespace pics::roles

#include "tools/pack.h"

#include "tools/colour.h"

#include <libimagequant.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace pics {

namespace {

// The screen shows 320x200 at 4:3, so a pixel is 1.2 times as tall as wide:
// in square units the screen is 320x240.
constexpr double PIXEL_ASPECT = 1.2;
constexpr double SCREEN_UNITS_H = SCREEN_H * PIXEL_ASPECT;
constexpr int FREE_COLOURS = 249;

// How much an image is enlarged when it covers the screen; 1 keeps its size.
double coverScale(int w, int h) { return std::max(SCREEN_W / double(w), SCREEN_UNITS_H / h); }

// The source pixels, with their weights, that make up screen column or row i.
// Shrinking averages the whole footprint; enlarging interpolates, or takes the
// nearest pixel when no new colour may appear.
struct Tap {
    int at;
    double weight;
};
std::vector<std::vector<Tap>> taps(int outCount, int srcCount, double unitsPerOut, double scale, double offset,
                                   bool nearest) {
    std::vector<std::vector<Tap>> all(static_cast<std::size_t>(outCount));
    for (int i = 0; i < outCount; ++i) {
        std::vector<Tap>& t = all[static_cast<std::size_t>(i)];
        const double a = (i * unitsPerOut + offset) / scale, b = ((i + 1) * unitsPerOut + offset) / scale;
        if (b - a >= 1) {
            for (int s = std::max(0, int(std::floor(a))); s < srcCount && s < b; ++s) {
                const double w = std::min(b, s + 1.0) - std::max(a, double(s));
                if (w > 0) t.push_back({s, w});
            }
        } else if (nearest) {
            t.push_back({std::clamp(int(std::floor((a + b) / 2)), 0, srcCount - 1), 1.0});
        } else {
            const double f = std::clamp((a + b) / 2 - 0.5, 0.0, srcCount - 1.0);
            const int s0 = int(f), s1 = std::min(s0 + 1, srcCount - 1);
            t.push_back({s0, 1 - (f - s0)});
            if (s1 != s0) t.push_back({s1, f - s0});
        }
    }
    return all;
}

// The six-bit colour of a source pixel; transparent parts lie on black.
struct Source {
    const RgbaImage* s;
    const unsigned char* at(int x, int y) const {
        return s->pixels.data() + (std::size_t(y) * std::size_t(s->w) + std::size_t(x)) * 4;
    }
    double channel(int x, int y, int k) const {
        const unsigned char* p = at(x, y);
        return p[k] * (p[3] / 255.0);
    }
    static int six(double v8) { return static_cast<int>((std::clamp(std::lround(v8), 0L, 255L) * 63 + 127) / 255); }
    int key(int x, int y) const {
        return (six(channel(x, y, 0)) << 12) | (six(channel(x, y, 1)) << 6) | six(channel(x, y, 2));
    }
};

// Number of six-bit colours in the image, counted up to limit + 1.
int colourCount(const Source& src, int limit) {
    std::vector<bool> seen(1 << 18);
    int n = 0;
    for (int y = 0; y < src.s->h; ++y)
        for (int x = 0; x < src.s->w; ++x) {
            const int k = src.key(x, y);
            if (seen[static_cast<std::size_t>(k)]) continue;
            seen[static_cast<std::size_t>(k)] = true;
            if (++n > limit) return n;
        }
    return n;
}

struct Fit {
    std::vector<std::vector<Tap>> cols, rows;
};

Fit fitTaps(const RgbaImage* s, bool nearest) {
    const double scale = coverScale(s->w, s->h);
    const double offX = (s->w * scale - SCREEN_W) / 2, offY = (s->h * scale - SCREEN_UNITS_H) / 2;
    return {taps(SCREEN_W, s->w, 1.0, scale, offX, nearest), taps(SCREEN_H, s->h, PIXEL_ASPECT, scale, offY, nearest)};
}

// Covers the screen, centred, in RGBA for the quantiser.
std::vector<unsigned char> fitBlended(const Source& src) {
    const Fit fit = fitTaps(src.s, false);
    std::vector<unsigned char> out(std::size_t(SCREEN_W) * SCREEN_H * 4);
    for (int oy = 0; oy < SCREEN_H; ++oy)
        for (int ox = 0; ox < SCREEN_W; ++ox) {
            double acc[3] = {0, 0, 0}, total = 0;
            for (const Tap& ty : fit.rows[static_cast<std::size_t>(oy)])
                for (const Tap& tx : fit.cols[static_cast<std::size_t>(ox)]) {
                    const double w = tx.weight * ty.weight;
                    for (int k = 0; k < 3; ++k) acc[k] += w * src.channel(tx.at, ty.at, k);
                    total += w;
                }
            unsigned char* o = &out[(std::size_t(oy) * SCREEN_W + std::size_t(ox)) * 4];
            for (int k = 0; k < 3; ++k)
                o[k] = static_cast<unsigned char>(std::clamp(std::lround(acc[k] / (total > 0 ? total : 1)), 0L, 255L));
            o[3] = 255;
        }
    return out;
}

// Covers the screen, centred, each screen pixel taking the colour that fills
// most of its footprint: only the image's own colours appear. Six-bit keys.
std::vector<int> fitExact(const Source& src) {
    const Fit fit = fitTaps(src.s, true);
    std::vector<int> out(std::size_t(SCREEN_W) * SCREEN_H);
    std::vector<std::pair<int, double>> votes;
    for (int oy = 0; oy < SCREEN_H; ++oy)
        for (int ox = 0; ox < SCREEN_W; ++ox) {
            votes.clear();
            for (const Tap& ty : fit.rows[static_cast<std::size_t>(oy)])
                for (const Tap& tx : fit.cols[static_cast<std::size_t>(ox)]) {
                    const int k = src.key(tx.at, ty.at);
                    auto v = std::find_if(votes.begin(), votes.end(), [k](const auto& e) { return e.first == k; });
                    if (v == votes.end())
                        votes.emplace_back(k, tx.weight * ty.weight);
                    else
                        v->second += tx.weight * ty.weight;
                }
            auto best = votes.begin();
            for (auto v = votes.begin(); v != votes.end(); ++v)
                if (v->second > best->second) best = v;
            out[std::size_t(oy) * SCREEN_W + std::size_t(ox)] = best->first;
        }
    return out;
}

// Palette entries 7 on in the order the colours first appear.
bool keepExactly(const std::vector<int>& keys, RawPicture& out) {
    std::vector<int> slot(1 << 18, -1);
    int used = 0;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        int& s = slot[static_cast<std::size_t>(keys[i])];
        if (s < 0) {
            if (used == FREE_COLOURS) return false;
            s = used++;
            out.palette[3 * (7 + s)] = static_cast<std::uint8_t>(keys[i] >> 12);
            out.palette[3 * (7 + s) + 1] = static_cast<std::uint8_t>((keys[i] >> 6) & 63);
            out.palette[3 * (7 + s) + 2] = static_cast<std::uint8_t>(keys[i] & 63);
        }
        out.pixels[i] = static_cast<std::uint8_t>(7 + s);
    }
    return true;
}

// The screen's RGBA reduced to the free entries; only here are there more
// colours than fit: dithering spreads the difference.
bool quantiseBlended(const std::vector<unsigned char>& fitted, const std::string& name, RawPicture& out,
                     std::string& error) {
    liq_attr* attr = liq_attr_create();
    liq_set_max_colors(attr, FREE_COLOURS);
    // The DAC keeps six bits: let the quantiser know.
    liq_set_min_posterization(attr, 2);
    liq_image* img = liq_image_create_rgba(attr, fitted.data(), SCREEN_W, SCREEN_H, 0);
    liq_result* res = nullptr;
    if (!img || liq_image_quantize(img, attr, &res) != LIQ_OK) {
        if (img) liq_image_destroy(img);
        liq_attr_destroy(attr);
        error = name + ": the image could not be reduced to 249 colours";
        return false;
    }
    liq_set_dithering_level(res, 1.0f);
    std::vector<unsigned char> indices(IMAGE_BYTES);
    liq_write_remapped_image(res, img, indices.data(), indices.size());
    const liq_palette* pal = liq_get_palette(res);
    for (unsigned i = 0; i < pal->count && i < FREE_COLOURS; ++i) {
        const liq_color c = pal->entries[i];
        out.palette[3 * (7 + i)] = static_cast<std::uint8_t>((c.r * 63 + 127) / 255);
        out.palette[3 * (7 + i) + 1] = static_cast<std::uint8_t>((c.g * 63 + 127) / 255);
        out.palette[3 * (7 + i) + 2] = static_cast<std::uint8_t>((c.b * 63 + 127) / 255);
    }
    for (int i = 0; i < IMAGE_BYTES; ++i) out.pixels[i] = static_cast<std::uint8_t>(7 + indices[i]);
    liq_result_destroy(res);
    liq_image_destroy(img);
    liq_attr_destroy(attr);
    return true;
}

// Entries 7 on and the pixels: the image's own colours where they fit, else
// quantised and dithered.
bool quantiseImage(const Source& src, const std::string& name, RawPicture& out, std::string& error) {
    // An image whose colours fit keeps them: no blending, no dithering.
    if (colourCount(src, FREE_COLOURS) <= FREE_COLOURS) return keepExactly(fitExact(src), out);
    const std::vector<unsigned char> fitted = fitBlended(src);
    {
        // Blending may still leave few enough colours.
        std::vector<int> keys(std::size_t(SCREEN_W) * SCREEN_H);
        for (std::size_t i = 0; i < keys.size(); ++i)
            keys[i] = (Source::six(fitted[4 * i]) << 12) | (Source::six(fitted[4 * i + 1]) << 6) |
                      Source::six(fitted[4 * i + 2]);
        if (keepExactly(keys, out)) return true;
        out = RawPicture{};
    }
    return quantiseBlended(fitted, name, out, error);
}

}  // namespace

bool sizeAllowed(long long w, long long h, const std::string& name, std::string& error) {
    if (w <= 0 || h <= 0) {
        error = name + ": the image has no pixels";
        return false;
    }
    if (w > MAX_SIDE || h > MAX_SIDE || w * h > MAX_PIXELS) {
        error = name + ": the image is too large (" + std::to_string(w) + " x " + std::to_string(h) +
                "; at most 16384 pixels a side and 100 million in all)";
        return false;
    }
    return true;
}

std::string smallImageWarning(const RgbaImage& image, const std::string& name) {
    const double enlarged = coverScale(image.w, image.h);
    if (enlarged <= 2) return {};
    char text[160];
    std::snprintf(text, sizeof text,
                  " is small (%d x %d): enlarged %.1f times to fill the screen, it will look coarse; 320 x 240 or "
                  "more looks best",
                  image.w, image.h, enlarged);
    return name + text;
}

bool preparePicture(const RgbaImage& image, const std::string& name, PreparedPicture& out, std::string& error) {
    if (!sizeAllowed(image.w, image.h, name, error)) return false;
    if (image.pixels.size() != std::size_t(image.w) * std::size_t(image.h) * 4) {
        error = name + ": the image's pixels do not match its size";
        return false;
    }
    out.picture = RawPicture{};
    if (!quantiseImage(Source{&image}, name, out.picture, error)) return false;
    out.options = roleOptions(out.picture);
    return true;
}

void finishPicture(const PreparedPicture& prepared, std::size_t order, const std::vector<Rgb>& avoid, RawPicture& out) {
    out = prepared.picture;
    setRoles(out, *prepared.options, order, avoid);
}

}  // namespace pics

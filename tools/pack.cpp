#include "tools/pack.h"

#include "tools/colour.h"

#include <SDL.h>
#include <SDL_image.h>
#include <libimagequant.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <vector>

namespace pics {

namespace {

std::uint32_t be32(const unsigned char* p) {
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}
std::uint32_t le32(const unsigned char* p) {
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
           (std::uint32_t(p[3]) << 24);
}

// The size an image says it has, read from its header before it is decoded,
// for the formats whose headers say it plainly. False when unknown.
bool headerSize(const std::string& path, long long& w, long long& h) {
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> head(64 * 1024);
    in.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(head.size()));
    const auto n = static_cast<std::size_t>(in.gcount());
    static const unsigned char PNG_SIG[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (n >= 24 && std::equal(PNG_SIG, PNG_SIG + 8, head.begin())) {
        w = be32(&head[16]);
        h = be32(&head[20]);
        return true;
    }
    if (n >= 26 && head[0] == 'B' && head[1] == 'M') {
        w = static_cast<std::int32_t>(le32(&head[18]));
        h = std::llabs(static_cast<std::int32_t>(le32(&head[22])));
        return true;
    }
    if (n >= 4 && head[0] == 0xFF && head[1] == 0xD8) {
        // Walk the markers to the frame header.
        std::size_t i = 2;
        while (i + 9 < n) {
            if (head[i] != 0xFF) return false;
            const unsigned char m = head[i + 1];
            if (m == 0xFF) {
                ++i;
                continue;
            }
            const std::size_t len = (std::size_t(head[i + 2]) << 8) | head[i + 3];
            if (m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC) {
                h = (head[i + 5] << 8) | head[i + 6];
                w = (head[i + 7] << 8) | head[i + 8];
                return true;
            }
            i += 2 + len;
        }
    }
    return false;
}

bool sizeAllowed(long long w, long long h, const std::string& path, std::string& error) {
    if (w <= 0 || h <= 0) {
        error = path + ": the image has no pixels";
        return false;
    }
    if (w > MAX_SIDE || h > MAX_SIDE || w * h > MAX_PIXELS) {
        error = path + ": the image is too large (" + std::to_string(w) + " x " + std::to_string(h) +
                "; at most 16384 pixels a side and 100 million in all)";
        return false;
    }
    return true;
}

struct SurfaceFree {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceFree>;

// Scales to cover the screen, centred; shrinking averages whole areas,
// enlarging interpolates. Transparent parts lie on black.
std::vector<unsigned char> fitToScreen(SDL_Surface* rgba) {
    const int w = rgba->w, h = rgba->h;
    const double s = std::max(double(W) / w, double(H) / h);
    const double offX = (w * s - W) / 2, offY = (h * s - H) / 2;
    auto src = [&](int x, int y, int k) {
        const auto* row = static_cast<const unsigned char*>(rgba->pixels) + std::size_t(y) * std::size_t(rgba->pitch);
        const unsigned char* p = row + 4 * x;
        return p[k] * (p[3] / 255.0);
    };
    std::vector<unsigned char> out(std::size_t(W) * H * 4);
    for (int oy = 0; oy < H; ++oy)
        for (int ox = 0; ox < W; ++ox) {
            double acc[3] = {0, 0, 0};
            if (s < 1) {
                const double x0 = (ox + offX) / s, x1 = (ox + 1 + offX) / s;
                const double y0 = (oy + offY) / s, y1 = (oy + 1 + offY) / s;
                double total = 0;
                for (int y = int(std::floor(y0)); y < int(std::ceil(y1)) && y < h; ++y) {
                    const double wy = std::min(y1, y + 1.0) - std::max(y0, double(y));
                    for (int x = int(std::floor(x0)); x < int(std::ceil(x1)) && x < w; ++x) {
                        const double wx = std::min(x1, x + 1.0) - std::max(x0, double(x));
                        const double wt = wx * wy;
                        if (wt <= 0) continue;
                        for (int k = 0; k < 3; ++k) acc[k] += wt * src(x, y, k);
                        total += wt;
                    }
                }
                for (double& a : acc) a /= total > 0 ? total : 1;
            } else {
                const double fx = std::clamp((ox + 0.5 + offX) / s - 0.5, 0.0, w - 1.0);
                const double fy = std::clamp((oy + 0.5 + offY) / s - 0.5, 0.0, h - 1.0);
                const int x0 = int(fx), y0 = int(fy);
                const int x1 = std::min(x0 + 1, w - 1), y1 = std::min(y0 + 1, h - 1);
                const double tx = fx - x0, ty = fy - y0;
                for (int k = 0; k < 3; ++k)
                    acc[k] = (src(x0, y0, k) * (1 - tx) + src(x1, y0, k) * tx) * (1 - ty) +
                             (src(x0, y1, k) * (1 - tx) + src(x1, y1, k) * tx) * ty;
            }
            unsigned char* o = &out[(std::size_t(oy) * W + std::size_t(ox)) * 4];
            for (int k = 0; k < 3; ++k) o[k] = static_cast<unsigned char>(std::clamp(std::lround(acc[k]), 0L, 255L));
            o[3] = 255;
        }
    return out;
}

}  // namespace

bool packImage(const std::string& path, RawPicture& out, std::string& error) {
    long long hw = 0, hh = 0;
    if (headerSize(path, hw, hh) && !sizeAllowed(hw, hh, path, error)) return false;

    Surface loaded(IMG_Load(path.c_str()));
    if (!loaded) {
        error = path + ": cannot read the image (" + IMG_GetError() + ")";
        return false;
    }
    if (!sizeAllowed(loaded->w, loaded->h, path, error)) return false;
    Surface rgba(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_RGBA32, 0));
    if (!rgba) {
        error = path + ": cannot convert the image (" + SDL_GetError() + ")";
        return false;
    }
    loaded.reset();
    if (SDL_MUSTLOCK(rgba.get())) SDL_LockSurface(rgba.get());
    std::vector<unsigned char> fitted = fitToScreen(rgba.get());
    if (SDL_MUSTLOCK(rgba.get())) SDL_UnlockSurface(rgba.get());

    liq_attr* attr = liq_attr_create();
    liq_set_max_colors(attr, 249);
    // The DAC keeps six bits: let the quantiser know.
    liq_set_min_posterization(attr, 2);
    liq_image* img = liq_image_create_rgba(attr, fitted.data(), W, H, 0);
    liq_result* res = nullptr;
    if (!img || liq_image_quantize(img, attr, &res) != LIQ_OK) {
        if (img) liq_image_destroy(img);
        liq_attr_destroy(attr);
        error = path + ": the image could not be reduced to 249 colours";
        return false;
    }
    liq_set_dithering_level(res, 1.0f);
    std::vector<unsigned char> indices(IMAGE_BYTES);
    liq_write_remapped_image(res, img, indices.data(), indices.size());
    const liq_palette* pal = liq_get_palette(res);
    out = RawPicture{};
    for (unsigned i = 0; i < pal->count && i < 249; ++i) {
        const liq_color c = pal->entries[i];
        out.palette[3 * (7 + i)] = static_cast<std::uint8_t>((c.r * 63 + 127) / 255);
        out.palette[3 * (7 + i) + 1] = static_cast<std::uint8_t>((c.g * 63 + 127) / 255);
        out.palette[3 * (7 + i) + 2] = static_cast<std::uint8_t>((c.b * 63 + 127) / 255);
    }
    for (int i = 0; i < IMAGE_BYTES; ++i) out.pixels[i] = static_cast<std::uint8_t>(7 + indices[i]);
    liq_result_destroy(res);
    liq_image_destroy(img);
    liq_attr_destroy(attr);
    chooseRoles(out);
    return true;
}

}  // namespace pics

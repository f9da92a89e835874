#include "tools/pack.h"

#include "tools/colour.h"

#include "formats/files.h"

#include <SDL.h>
#include <SDL_image.h>
#include <libimagequant.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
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

// The formats pack takes. Each is recognised by its signature and its size is
// read from its header before anything is decoded, so no file can make the
// decoder allocate more than the limits allow.
enum class Format { Png, Jpeg, Bmp };

const char* typeName(Format f) {
    switch (f) {
    case Format::Png: return "PNG";
    case Format::Jpeg: return "JPG";
    case Format::Bmp: return "BMP";
    }
    return "";
}

// The JPEG frame header gives the size; the markers before it may be of any
// length, so they are walked through the whole file, not a first block.
bool jpegSize(std::istream& in, long long& w, long long& h) {
    in.seekg(2);
    unsigned char m[2];
    for (;;) {
        if (!in.read(reinterpret_cast<char*>(m), 2) || m[0] != 0xFF) return false;
        while (m[1] == 0xFF)
            if (!in.read(reinterpret_cast<char*>(m + 1), 1)) return false;
        const unsigned char marker = m[1];
        if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;
        if (marker == 0xD9 || marker == 0xDA) return false;  // no frame before the image data
        unsigned char seg[7];
        if (!in.read(reinterpret_cast<char*>(seg), 2)) return false;
        const int len = (seg[0] << 8) | seg[1];
        if (len < 2) return false;
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
            if (len < 7 || !in.read(reinterpret_cast<char*>(seg + 2), 5)) return false;
            h = (seg[3] << 8) | seg[4];
            w = (seg[5] << 8) | seg[6];
            return true;
        }
        in.seekg(len - 2, std::ios::cur);
    }
}

// Which format the file is and the size its header gives; false with a
// message when it is none of the three or its header cannot be read.
bool identify(const std::string& path, Format& format, long long& w, long long& h, std::string& error) {
    files::InputFile in(path);
    if (!in.isOpen()) {
        error = path + ": cannot read the image (" + in.error() + ")";
        return false;
    }
    unsigned char head[26] = {};
    in.read(reinterpret_cast<char*>(head), sizeof head);
    const auto n = static_cast<std::size_t>(in.gcount());
    in.clear();
    static const unsigned char PNG_SIG[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    bool known = false;
    if (n >= 8 && std::equal(PNG_SIG, PNG_SIG + 8, head)) {
        format = Format::Png;
        known = n >= 24 && std::memcmp(head + 12, "IHDR", 4) == 0;
        if (known) {
            w = be32(head + 16);
            h = be32(head + 20);
        }
    } else if (n >= 2 && head[0] == 'B' && head[1] == 'M') {
        format = Format::Bmp;
        known = n >= 26;
        if (known) {
            w = static_cast<std::int32_t>(le32(head + 18));
            h = std::llabs(static_cast<std::int32_t>(le32(head + 22)));
        }
    } else if (n >= 3 && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF) {
        format = Format::Jpeg;
        known = jpegSize(in, w, h);
    } else {
        error = path + ": not a PNG, JPEG or BMP image";
        return false;
    }
    if (!known) error = path + ": cannot read the image (its " + typeName(format) + " header is damaged)";
    return known;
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
    Format format{};
    long long hw = 0, hh = 0;
    if (!identify(path, format, hw, hh, error) || !sizeAllowed(hw, hh, path, error)) return false;

    // Decoded as the format just checked, so the decoder cannot pick another.
    SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb");
    Surface loaded(rw ? IMG_LoadTyped_RW(rw, 1, typeName(format)) : nullptr);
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

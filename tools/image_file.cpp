#include "tools/image_file.h"

#include "storage/files.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <istream>
#include <memory>

namespace pics {

namespace {

std::uint32_t be32(const unsigned char* p) {
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}
std::uint32_t le16(const unsigned char* p) { return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8); }
std::uint32_t le32(const unsigned char* p) {
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24);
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
        // OS/2's 12-byte header has 16-bit sizes; Windows' (40 bytes and more)
        // signed 32-bit ones, a negative height for rows from the top down.
        const std::uint32_t header = n >= 18 ? le32(head + 14) : 0;
        if (header == 12 && n >= 22) {
            known = true;
            w = le16(head + 18);
            h = le16(head + 20);
        } else if (header >= 40 && n >= 26) {
            known = true;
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

struct SurfaceFree {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceFree>;

}  // namespace

bool loadImage(const std::string& path, RgbaImage& out, std::string& error) {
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
    out.w = rgba->w;
    out.h = rgba->h;
    const std::size_t row = std::size_t(out.w) * 4;
    out.pixels.resize(row * std::size_t(out.h));
    if (SDL_MUSTLOCK(rgba.get())) SDL_LockSurface(rgba.get());
    for (int y = 0; y < out.h; ++y)
        std::memcpy(out.pixels.data() + row * std::size_t(y),
                    static_cast<const unsigned char*>(rgba->pixels) + std::size_t(rgba->pitch) * std::size_t(y), row);
    if (SDL_MUSTLOCK(rgba.get())) SDL_UnlockSurface(rgba.get());
    return true;
}

}  // namespace pics

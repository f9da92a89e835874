// Reads an 8-bit indexed PNG back: the frame's indices and its palette.
#pragma once

#include <png.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace fixtures {

// The pixels are one index each, row after row without padding. Index i has its colour at rgb[3 *
// i] to rgb[3 * i + 2].
struct IndexedImage {
    int width = 0, height = 0;
    std::vector<std::uint8_t> pixels;
    std::vector<std::uint8_t> rgb;                    // 3 bytes per palette entry, eight bits
    unsigned pixelsPerUnitX = 0, pixelsPerUnitY = 0;  // the pixel's shape, when pHYs gives it
};

inline bool readIndexedPng(const std::string& path, IndexedImage& out) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // No error handlers were given, so libpng's default one jumps back here on any failure below,
    // and this branch frees the reader and closes the file. The caller may then find out partly
    // filled.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_read_info(png, info);
    out.width = static_cast<int>(png_get_image_width(png, info));
    out.height = static_cast<int>(png_get_image_height(png, info));
    // This must come before the rows are read: the buffer holds one byte per pixel, while an 8-bit
    // RGB row, for example, needs three.
    if (png_get_color_type(png, info) != PNG_COLOR_TYPE_PALETTE || png_get_bit_depth(png, info) != 8)
        png_error(png, "not 8-bit indexed");
    png_uint_32 ppuX = 0, ppuY = 0;
    int unit = 0;
    if (png_get_pHYs(png, info, &ppuX, &ppuY, &unit)) {
        out.pixelsPerUnitX = ppuX;
        out.pixelsPerUnitY = ppuY;
    }
    png_colorp colours = nullptr;
    int n = 0;
    png_get_PLTE(png, info, &colours, &n);
    out.rgb.clear();
    // The colours belong to info, so they are copied out before it is destroyed. n can be below
    // 256.
    for (int i = 0; i < n; ++i) {
        out.rgb.push_back(colours[i].red);
        out.rgb.push_back(colours[i].green);
        out.rgb.push_back(colours[i].blue);
    }
    out.pixels.assign(static_cast<std::size_t>(out.width * out.height), 0);
    for (int y = 0; y < out.height; ++y) png_read_row(png, out.pixels.data() + y * out.width, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    return true;
}

}  // namespace fixtures

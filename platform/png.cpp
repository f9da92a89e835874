// PNG writing for screenshots, the simulator's shots and the tools. Kept apart
// from the rest of the shared platform code so that a tool can link it alone.
#include "platform/common.h"

#include <png.h>

#include <cstdio>
#include <string>

namespace platform::detail {

namespace {

// Writes to path + ".tmp" and renames it only once everything is on file, so a failure part-way
// leaves whatever stood at path untouched. The caller's bytesPerPixel must agree with colourType
// at 8 bits a sample.
bool writePng(const char* path, const std::uint8_t* pixels, int width, int height, int colourType,
              int bytesPerPixel, const png_color* palette) {
    const std::string tmp = std::string(path) + ".tmp";
    FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // libpng reports an error by jumping back to this setjmp, so a failure in any png_ call below
    // lands in this clean-up too. The variables used here are set before it and not changed after,
    // which keeps their values valid after the jump; objects with destructors must not be created
    // between here and the last png_ call.
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        std::remove(tmp.c_str());
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 colourType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (palette) png_set_PLTE(png, info, palette, 256);
    png_write_info(png, info);
    const auto stride = static_cast<std::size_t>(width) * static_cast<std::size_t>(bytesPerPixel);
    for (int y = 0; y < height; ++y)
        png_write_row(png, const_cast<png_bytep>(pixels + static_cast<std::size_t>(y) * stride));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    bool ok = std::fflush(f) == 0;
    // fclose stands first so that it runs even when the flush failed; either can be the first to
    // report a full disk.
    ok = (std::fclose(f) == 0) && ok;
    if (!ok || std::rename(tmp.c_str(), path) != 0) {
        std::remove(tmp.c_str());
        return false;
    }
    return true;
}

}  // namespace

bool writeIndexedPng(const char* path, const std::uint8_t* pixels, int width, int height,
                     const std::uint8_t* palette6) {
    png_color colours[256];
    // Reads 768 bytes of palette6, three per colour: entry 255 sits at 765 to 767.
    for (int i = 0; i < 256; ++i) {
        colours[i].red = dacTo8(palette6[3 * i] & 63);
        colours[i].green = dacTo8(palette6[3 * i + 1] & 63);
        colours[i].blue = dacTo8(palette6[3 * i + 2] & 63);
    }
    return writePng(path, pixels, width, height, PNG_COLOR_TYPE_PALETTE, 1, colours);
}

bool writeTrueColourPng(const char* path, const std::uint8_t* pixels, int width, int height,
                        int channels) {
    // Here the channel count doubles as bytes per pixel, so a row of 320 pixels with 4 channels is
    // 1280 bytes.
    if (channels != 3 && channels != 4) return false;
    return writePng(path, pixels, width, height,
                    channels == 4 ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, channels, nullptr);
}

}  // namespace platform::detail

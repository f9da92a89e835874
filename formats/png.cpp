/*
 * Writes 8-bit images as PNG files through libpng. The public functions describe their pixels in
 * an Image and pass encode as a callback to the files helpers, which supply the open FILE and take
 * error along. Indexed images first have their six-bit palette widened by toColours; true-colour
 * ones carry no palette.
 */
#include "formats/png.h"

#include "storage/files.h"
#include "formats/palette.h"
#include "formats/screen_size.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <sys/stat.h>

namespace pngfile {

namespace {

// Borrows pixels and palette, which must outlive the encoding. Rows follow each other without
// padding, bytesPerPixel must match colourType, and palette is null for true colour.
struct Image {
    const std::uint8_t* pixels;
    int width;
    int height;
    int colourType;
    int bytesPerPixel;
    const png_color* palette;
};

bool encode(std::FILE* f, const Image& im) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // libpng reports an error by jumping back to this setjmp, which then returns non-zero, so
    // failures in the calls below also end here. png and info are set before it and not changed
    // until the cleanup, which keeps their values valid after the jump.
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, static_cast<png_uint_32>(im.width), static_cast<png_uint_32>(im.height), 8, im.colourType,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // The palette must be set before png_write_info, which writes the chunks that precede the
    // image data.
    if (im.palette) png_set_PLTE(png, info, im.palette, 256);
    // The game's screen showed its pixels 1.2 times as tall as wide (320x200
    // at 4:3): viewers that honour pHYs show a frame as the screen did.
    if (im.width == SCREEN_W && im.height == SCREEN_H)
        png_set_pHYs(png, info, SCREEN_PIXELS_PER_UNIT_X, SCREEN_PIXELS_PER_UNIT_Y, PNG_RESOLUTION_UNKNOWN);
    png_write_info(png, info);
    const auto stride = static_cast<std::size_t>(im.width) * static_cast<std::size_t>(im.bytesPerPixel);
    for (int y = 0; y < im.height; ++y)
        png_write_row(png, const_cast<png_bytep>(im.pixels + static_cast<std::size_t>(y) * stride));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

void toColours(const std::uint8_t* palette6, png_color (&colours)[256]) {
    for (int i = 0; i < 256; ++i) {
        // The mask drops the two high bits, which would otherwise upset the widening: 63 gives 255
        // and 32 gives 130.
        colours[i].red = palette::dacTo8(palette6[3 * i] & 63);
        colours[i].green = palette::dacTo8(palette6[3 * i + 1] & 63);
        colours[i].blue = palette::dacTo8(palette6[3 * i + 2] & 63);
    }
}

}  // namespace

bool writeIndexed(const std::string& path, const std::uint8_t* pixels, int width, int height,
                  const std::uint8_t* palette6, std::string& error) {
    png_color colours[256];
    toColours(palette6, colours);
    const Image im{pixels, width, height, PNG_COLOR_TYPE_PALETTE, 1, colours};
    return files::replaceFile(
        path, [&](std::FILE* f) { return encode(f, im); }, error);
}

bool writeTrueColour(const std::string& path, const std::uint8_t* pixels, int width, int height, int channels,
                     std::string& error) {
    if (channels != 3 && channels != 4) {
        error = "cannot write " + path + ": 3 or 4 channels only";
        return false;
    }
    const Image im{pixels,   width,  height, channels == 4 ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB,
                   channels, nullptr};
    return files::replaceFile(
        path, [&](std::FILE* f) { return encode(f, im); }, error);
}

bool writeScreenshot(const std::uint8_t* frame, const std::uint8_t* palette6, std::string& name, std::string& error) {
    png_color colours[256];
    toColours(palette6, colours);
    const Image im{frame, SCREEN_W, SCREEN_H, PNG_COLOR_TYPE_PALETTE, 1, colours};
    // Takes the lowest free number: with 1 and 3 in use, the new file becomes 2.
    for (int n = 1; n <= 9999; ++n) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "tarvolk-%04d.png", n);
        struct stat st {};
        // lstat does not follow links, so a link whose target is gone still counts as taken.
        if (::lstat(buf, &st) == 0) continue;  // taken: skip without writing
        bool exists = false;
        if (files::createFile(
                buf, [&](std::FILE* f) { return encode(f, im); }, error, exists)) {
            name = buf;
            return true;
        }
        if (!exists) return false;  // taken meanwhile: try the next; anything else is a real failure
    }
    error = "no free screenshot name left (tarvolk-0001.png to tarvolk-9999.png are taken)";
    return false;
}

}  // namespace pngfile

/*
 * Turns SIGINT into a deferred break request and saves 256-colour frames as PNG files. The signal
 * handler only raises a flag; serviceBreak(), called from ordinary code, lowers it and runs the
 * installed handler, whose return of 0 ends the program. The PNG writer shares no state with this.
 */
#include "platform/common.h"

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace platform::detail {

namespace {
// Written by a signal handler at any moment, hence volatile and sig_atomic_t. Being a flag and not
// a count, several requests before the next serviceBreak() run the handler once.
volatile std::sig_atomic_t breakRequested = 0;
BreakHandler installedHandler = nullptr;

extern "C" void onSigint(int) { breakRequested = 1; }
}  // namespace

void requestBreak() {
    if (installedHandler) breakRequested = 1;
}

bool breakInstalled() { return installedHandler != nullptr; }

void serviceBreak() {
    if (!breakRequested || !installedHandler) return;
    breakRequested = 0;
    // The handler itself calls platform functions (tone, sleep); the flag is
    // already down, so it cannot come back here.
    if (installedHandler() == 0) exitImmediate(0);
}

void installSignalHandler(BreakHandler handler) {
    installedHandler = handler;
    struct sigaction sa {};
    sa.sa_handler = onSigint;
    sigemptyset(&sa.sa_mask);
    // System calls that can be restarted resume after the signal instead of failing with EINTR.
    sa.sa_flags = SA_RESTART;
    sigaction(SIGINT, &sa, nullptr);
}

bool writeIndexedPng(const char* path, const std::uint8_t* pixels, int width, int height,
                     const std::uint8_t* palette6) {
    std::string tmp = std::string(path) + ".tmp";
    FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // An error in any later libpng call jumps back here, so this branch cleans up after those as
    // well as after a failed creation.
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        std::remove(tmp.c_str());
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_color colours[256];
    for (int i = 0; i < 256; ++i) {
        colours[i].red = dacTo8(palette6[3 * i] & 63);
        colours[i].green = dacTo8(palette6[3 * i + 1] & 63);
        colours[i].blue = dacTo8(palette6[3 * i + 2] & 63);
    }
    png_set_PLTE(png, info, colours, 256);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y)
        png_write_row(png, const_cast<png_bytep>(pixels + static_cast<std::size_t>(y) * width));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    // Buffered data may fail to reach the disk only now; fclose() runs even when the flush failed.
    bool ok = std::fflush(f) == 0;
    ok = (std::fclose(f) == 0) && ok;
    // Renaming only a finished file means a failed save leaves any earlier file at path untouched.
    if (!ok || std::rename(tmp.c_str(), path) != 0) {
        std::remove(tmp.c_str());
        return false;
    }
    return true;
}

}  // namespace platform::detail

namespace platform {

void installBreakHandler(BreakHandler handler) { detail::installSignalHandler(handler); }

}  // namespace platform

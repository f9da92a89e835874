// A palette in which every colour index has a colour of its own, so a wrong
// pixel cannot hide, and the check of a window against the frame in it.
#pragma once

#include "formats/palette.h"
#include "platform/platform.h"
#include "platform/sdl/sdl_scale.h"

#include <cstdint>

namespace testpalette {

inline void setTestPalette() {
    for (int i = 0; i < 256; ++i)
        platform::setPaletteEntry(static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i & 63),
                                  static_cast<std::uint8_t>((i >> 2) & 63), static_cast<std::uint8_t>(63 - (i & 63)));
}

// Index i's colour in the test palette, 0xRRGGBB.
inline std::uint32_t testColour(std::uint8_t i) {
    using palette::dacTo8;
    return std::uint32_t{dacTo8(i & 63)} << 16 | std::uint32_t{dacTo8((i >> 2) & 63)} << 8 | dacTo8(63 - (i & 63));
}

// What pixel (x, y) of a window whose picture is v shows of frame f: black
// outside the 4:3 picture, inside it the test colour of the nearest frame pixel.
inline std::uint32_t windowColour(const sdl::Viewport& v, const std::uint8_t* f, int x, int y) {
    if (x < v.x || x >= v.x + v.w || y < v.y || y >= v.y + v.h) return 0;
    return testColour(f[(y - v.y) * SCREEN_H / v.h * SCREEN_W + (x - v.x) * SCREEN_W / v.w]);
}

// Pixels of a w x h window (at(x, y) gives 0xRRGGBB) that are not what they
// should be for the frame, placed as the window places it now.
template <class At>
int wrongPixels(int w, int h, const At& at) {
    const sdl::Viewport v = sdl::placeFrame(w, h);
    int wrong = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (at(x, y) != windowColour(v, platform::frame(), x, y)) ++wrong;
    return wrong;
}

}  // namespace testpalette

// The window's pixels read back, and what they should be, for the window
// backend's tests on SDL's dummy driver.
#pragma once

#include "pause_sign.h"
#include "platform/platform.h"
#include "platform/sdl/sdl_scale.h"
#include "test_palette.h"

#include <SDL.h>

#include <cstdint>
#include <vector>

namespace sdltest {

// A frame in which neighbouring pixels and rows differ; seed varies it.
inline void drawTestFrame(int seed) {
    std::uint8_t* f = platform::frame();
    for (int i = 0; i < SCREEN_BYTES; ++i) f[i] = static_cast<std::uint8_t>((i * 7 + i / SCREEN_W * 13 + seed) & 255);
}

// The window's pixels, 0xRRGGBB.
struct Shot {
    int w = 0, h = 0;
    std::vector<std::uint32_t> px;
    std::uint32_t at(int x, int y) const { return px[static_cast<std::size_t>(y) * w + x]; }
};

inline Shot windowShot(SDL_Window* win) {
    Shot shot;
    SDL_Surface* s = SDL_GetWindowSurface(win);
    if (!s || s->format->BytesPerPixel != 4) return shot;
    shot.w = s->w;
    shot.h = s->h;
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x) {
            Uint8 r, g, b;
            SDL_GetRGB(reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch)[x],
                       s->format, &r, &g, &b);
            shot.px.push_back(std::uint32_t{r} << 16 | std::uint32_t{g} << 8 | b);
        }
    return shot;
}

// What frame f looks like in the test palette in a w x h window, at half
// brightness when dimmed.
inline Shot expectedShot(const std::vector<std::uint8_t>& f, int w, int h, bool dimmed) {
    Shot shot;
    shot.w = w;
    shot.h = h;
    shot.px.assign(static_cast<std::size_t>(w) * h, 0);
    const sdl::Viewport v = sdl::fitFourThree(w, h);
    for (int y = v.y; y < v.y + v.h; ++y)
        for (int x = v.x; x < v.x + v.w; ++x) {
            const std::uint32_t c = testpalette::windowColour(v, f.data(), x, y);
            shot.px[static_cast<std::size_t>(y) * w + x] = dimmed ? pausesign::dim(c) : c;
        }
    return shot;
}

}  // namespace sdltest

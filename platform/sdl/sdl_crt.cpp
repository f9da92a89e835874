// The CRT look on the GPU path: a soft glow (the frame again, smoothed,
// slightly larger and added on top) and dark scanlines across the lower part
// of each frame row. Drawn in the window only, over the scaled picture; the
// frame and what the presentation keeps are the game's.
#include "platform/sdl/sdl_state.h"

#include <algorithm>

namespace sdl {

namespace {

// How strongly the glow adds to the picture, of 255.
constexpr Uint8 GLOW_ALPHA = 72;
// How dark a scanline is, of 255.
constexpr Uint8 SCANLINE_ALPHA = 110;

// A linear-filtered copy of the frame, beside the frame texture.
bool makeGlow(State& s) {
    if (s.glow && s.glowBeside == s.texture) return false;
    if (s.glow) SDL_DestroyTexture(s.glow);
    s.glow = SDL_CreateTexture(s.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, SCREEN_W, SCREEN_H);
    s.glowBeside = s.texture;
    if (!s.glow) return false;
    SDL_SetTextureScaleMode(s.glow, SDL_ScaleModeLinear);
    SDL_SetTextureBlendMode(s.glow, SDL_BLENDMODE_ADD);
    SDL_SetTextureAlphaMod(s.glow, GLOW_ALPHA);
    return true;
}

}  // namespace

void crtFill(const Area& box, const std::uint8_t* frame, const std::uint32_t* colours) {
    State& s = windowState();
    if (!s.settings.crt || !s.renderer) return;
    const bool fresh = makeGlow(s);
    if (!s.glow) return;
    fillInto(s.glow, fresh ? Area{0, 0, SCREEN_W, SCREEN_H} : box, frame, colours);
}

void crtOnRenderer(const Viewport& v) {
    State& s = windowState();
    if (!s.settings.crt || !s.glow || s.glowBeside != s.texture) return;
    // The glow spreads half a frame pixel beyond the picture's edges.
    const int spreadX = std::max(1, v.w / SCREEN_W / 2), spreadY = std::max(1, v.h / SCREEN_H / 2);
    const SDL_Rect glow{v.x - spreadX, v.y - spreadY, v.w + 2 * spreadX, v.h + 2 * spreadY};
    SDL_RenderCopy(s.renderer, s.glow, nullptr, &glow);
    // A scanline over the lowest third of each frame row, where rows are tall
    // enough to show one.
    SDL_Rect lines[SCREEN_H];
    int count = 0;
    for (int sy = 0; sy < SCREEN_H; ++sy) {
        const int top = v.y + static_cast<int>(std::int64_t{sy} * v.h / SCREEN_H);
        const int bottom = v.y + static_cast<int>(std::int64_t{sy + 1} * v.h / SCREEN_H);
        const int dark = bottom - top >= 2 ? std::max(1, (bottom - top) / 3) : 0;
        if (dark > 0) lines[count++] = SDL_Rect{v.x, bottom - dark, v.w, dark};
    }
    if (count == 0) return;
    SDL_SetRenderDrawBlendMode(s.renderer, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(s.renderer, 0, 0, 0, SCANLINE_ALPHA);
    SDL_RenderFillRects(s.renderer, lines, count);
    SDL_SetRenderDrawBlendMode(s.renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(s.renderer, 0, 0, 0, 255);
}

}  // namespace sdl

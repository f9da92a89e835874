// Pause: the Pause key, or the window losing focus, holds the game inside the
// platform call it is in, as the PC BIOS did, until another key (dropped) or
// the focus comes back. The CPU idles in the event wait meanwhile.
//
// The window shows it, in full screen too: the image last presented, dimmed,
// with a "PAUSED" sign over it. Both are drawn into the window only; the
// frame and what the presentation keeps stay as the game left them.
#include "platform/sdl/sdl_state.h"

#include <algorithm>

namespace sdl {

namespace {

constexpr const char* PAUSED_TITLE = "Tarvolk - paused";
// How long one event wait lasts while frozen: a break or SIGTERM still ends
// it this soon.
constexpr int FREEZE_WAIT_MS = 50;

// The sign: the word in letters of 5x7 cells, one cell apart, inside a
// border of one cell and a margin of two.
constexpr int GLYPH_W = 5, GLYPH_H = 7, LETTERS = 6;
constexpr const char* WORD[LETTERS][GLYPH_H] = {
    {"####.", "#...#", "#...#", "####.", "#....", "#....", "#...."},
    {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"},
    {"#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."},
    {".####", "#....", "#....", ".###.", "....#", "....#", "####."},
    {"#####", "#....", "#....", "####.", "#....", "#....", "#####"},
    {"####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."},
};
constexpr int INSET = 3;  // border and margin
constexpr int SIGN_W = LETTERS * (GLYPH_W + 1) - 1 + 2 * INSET;
constexpr int SIGN_H = GLYPH_H + 2 * INSET;
constexpr std::uint32_t SIGN_BORDER = 0xF0F0F0, SIGN_FIELD = 0x141420, SIGN_TEXT = 0xFFD040;

// Calls fill(rect, 0xRRGGBB) for the parts of the sign, centred on the picture
// v, in window pixels: crisp at any size, not drawn in frame pixels.
template <class Fill>
void drawSign(const Viewport& v, Fill fill) {
    const int cell = std::max(1, v.w / 96);
    const int w = SIGN_W * cell, h = SIGN_H * cell;
    const int x = v.x + (v.w - w) / 2, y = v.y + (v.h - h) / 2;
    fill(SDL_Rect{x, y, w, h}, SIGN_BORDER);
    fill(SDL_Rect{x + cell, y + cell, w - 2 * cell, h - 2 * cell}, SIGN_FIELD);
    for (int letter = 0; letter < LETTERS; ++letter)
        for (int row = 0; row < GLYPH_H; ++row)
            for (int col = 0; col < GLYPH_W; ++col)
                if (WORD[letter][row][col] == '#')
                    fill(SDL_Rect{x + (INSET + letter * (GLYPH_W + 1) + col) * cell, y + (INSET + row) * cell, cell,
                                  cell},
                         SIGN_TEXT);
}

// The colours the image was shown in, at half brightness when paused.
void shownColours(bool paused, std::uint32_t (&out)[256]) {
    for (int i = 0; i < 256; ++i) {
        const std::uint32_t c = windowState().shownColours[i];
        out[i] = paused ? 0xFF000000u | ((c >> 1) & 0x7F7F7Fu) : c;
    }
}

bool isDirect(const SDL_Surface* s) {
    return s->format->BytesPerPixel == 4 &&
           (s->format->format == SDL_PIXELFORMAT_RGB888 || s->format->format == SDL_PIXELFORMAT_ARGB8888);
}

void drawCpu(bool paused) {
    State& s = windowState();
    SDL_Surface* surface = SDL_GetWindowSurface(s.window);
    if (!surface) return;
    SDL_Surface* own = isDirect(surface)
                           ? nullptr
                           : SDL_CreateRGBSurfaceWithFormat(0, surface->w, surface->h, 32, SDL_PIXELFORMAT_RGB888);
    SDL_Surface* target = own ? own : surface;
    if (!target) return;
    std::uint32_t colours[256];
    shownColours(paused, colours);
    Scaler scaler;
    scaler.layout(target->w, target->h);
    SDL_FillRect(target, nullptr, 0);
    if (!SDL_MUSTLOCK(target) || SDL_LockSurface(target) == 0) {
        scaler.draw(Area{0, 0, SCREEN_W, SCREEN_H}, s.tracker.shown(), colours,
                    static_cast<std::uint8_t*>(target->pixels), target->pitch);
        if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
    }
    if (paused)
        drawSign(scaler.viewport(), [&](SDL_Rect r, std::uint32_t rgb) {
            SDL_FillRect(target, &r, SDL_MapRGB(target->format, Uint8(rgb >> 16), Uint8(rgb >> 8), Uint8(rgb)));
        });
    if (own) {
        SDL_BlitSurface(own, nullptr, surface, nullptr);
        SDL_FreeSurface(own);
    }
    SDL_UpdateWindowSurface(s.window);
}

void drawGpu(bool paused) {
    State& s = windowState();
    std::uint32_t colours[256];
    shownColours(paused, colours);
    fillTexture(Area{0, 0, SCREEN_W, SCREEN_H}, s.tracker.shown(), colours);
    const Viewport v = drawTexture();
    if (paused)
        drawSign(v, [&](SDL_Rect r, std::uint32_t rgb) {
            SDL_SetRenderDrawColor(s.renderer, Uint8(rgb >> 16), Uint8(rgb >> 8), Uint8(rgb), 255);
            SDL_RenderFillRect(s.renderer, &r);
        });
    SDL_RenderPresent(s.renderer);
}

// Draws what was last presented, with the pause over it or without.
void drawShown(bool paused) {
    State& s = windowState();
    if (!s.window) return;
    if (s.renderer) {
        if (s.texture) drawGpu(paused);
    } else {
        drawCpu(paused);
    }
    s.pauseShown = paused;
    // A presentation while the pause shows (the break's tone) draws it all.
    if (paused) s.wholeFrame = true;
}

}  // namespace

bool frozen() { return windowState().pausedByKey || windowState().focusLost; }

bool repaintPause() {
    if (!windowState().pauseShown) return false;
    drawShown(true);
    return true;
}

void freezeWhilePaused() {
    State& s = windowState();
    if (!frozen() || s.inFreeze || platform::detail::servingBreak() || !s.window) return;
    s.inFreeze = true;
    SDL_SetWindowTitle(s.window, PAUSED_TITLE);
    drawShown(true);
    while (frozen()) {
        if (s.freezeHook) s.freezeHook();
        SDL_Event e;
        if (SDL_WaitEventTimeout(&e, FREEZE_WAIT_MS)) handle(e);
        drainEvents();
        // A break (Ctrl+C, Ctrl+Break, SIGINT) or an end is not held up by a pause.
        serviceEnd();
        platform::detail::serviceBreak();
    }
    // As the game left it: a change made before the pause shows when it falls due.
    drawShown(false);
    SDL_SetWindowTitle(s.window, windowTitle().c_str());
    s.lastFullPumpUs = -IDLE_PUMP_US;
    s.inFreeze = false;
}

}  // namespace sdl

namespace platform {

void notice(const char*) {}

}  // namespace platform

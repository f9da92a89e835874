// Pause: the Pause key, or the window losing focus, holds the game inside the
// platform call it is in, as the PC BIOS did, until another key (dropped); after
// a lost focus, a key once the focus is back, so that play never resumes
// unseen. The clock does not count the time frozen. The CPU idles in the event
// wait meanwhile.
//
// The window shows it, in full screen too: the image last presented, dimmed,
// with a "PAUSED" sign over it, and a notice's sign while one shows. They are
// drawn into the window only; the frame and what the presentation keeps stay
// as the game left them.
#include "platform/sdl/sdl_state.h"

#include "platform/sdl/sdl_sign.h"

#include <cstring>

namespace sdl {

namespace {

// Away, the player is told nothing more; back, what ends the pause.
constexpr const char* AWAY_TITLE = "Tarvolk - paused";
constexpr const char* PAUSED_TITLE = "Tarvolk - paused - press a key";

void showPausedTitle() {
    State& s = windowState();
    const char* title = s.focusLost ? AWAY_TITLE : PAUSED_TITLE;
    if (std::strcmp(SDL_GetWindowTitle(s.window), title) != 0) SDL_SetWindowTitle(s.window, title);
}
// How long one event wait lasts while frozen: a break or SIGTERM still ends
// it this soon.
constexpr int FREEZE_WAIT_MS = 50;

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
    if (paused) signOnSurface(target, pauseSign(scaler.viewport()));
    signOnSurface(target, noticeSign(scaler.viewport(), s.notice));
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
    if (paused) signOnRenderer(s.renderer, pauseSign(v));
    noticeOnRenderer(v);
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

bool frozen() { return windowState().pausedByKey; }

bool repaintPause() {
    if (!windowState().pauseShown) return false;
    drawShown(true);
    return true;
}

void freezeWhilePaused() {
    State& s = windowState();
    if (!frozen() || s.inFreeze || platform::detail::servingBreak() || !s.window) return;
    s.inFreeze = true;
    const std::int64_t frozeAt = nowUs();
    drawShown(true);
    while (frozen()) {
        showPausedTitle();
        if (s.freezeHook) s.freezeHook();
        SDL_Event e;
        if (SDL_WaitEventTimeout(&e, FREEZE_WAIT_MS)) handle(e);
        drainEvents();
        noticeEnd();
        // A break (Ctrl+C, Ctrl+Break, SIGINT) or an end is not held up by a pause.
        serviceEnd();
        platform::detail::serviceBreak();
    }
    // As the game left it: a change made before the pause shows when it falls due.
    drawShown(false);
    SDL_SetWindowTitle(s.window, windowTitle().c_str());
    s.lastFullPumpUs = -IDLE_PUMP_US;
    s.frozenUs += nowUs() - frozeAt;
    s.inFreeze = false;
}

}  // namespace sdl

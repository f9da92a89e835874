// Pause: the Pause key, or the window losing focus, holds the game inside the
// platform call it is in, as the PC BIOS did, until another key (dropped) or
// the focus comes back. The CPU idles in the event wait meanwhile.
#include "platform/sdl/sdl_state.h"

namespace sdl {

namespace {

constexpr const char* PAUSED_TITLE = "Tarvolk - paused";
// How long one event wait lasts while frozen: a break or SIGTERM still ends
// it this soon.
constexpr int FREEZE_WAIT_MS = 50;

}  // namespace

bool frozen() { return st().pausedByKey || st().focusLost; }

void freezeWhilePaused() {
    State& s = st();
    if (!frozen() || s.inFreeze || s.servingBreak || !s.window) return;
    s.inFreeze = true;
    SDL_SetWindowTitle(s.window, PAUSED_TITLE);
    while (frozen()) {
        if (s.freezeHook) s.freezeHook();
        SDL_Event e;
        if (SDL_WaitEventTimeout(&e, FREEZE_WAIT_MS)) handle(e);
        drainEvents();
        // A break (Ctrl+C, Ctrl+Break, SIGINT) or an end is not held up by a pause.
        serviceEnd();
        serviceBreak();
    }
    SDL_SetWindowTitle(s.window, TITLE);
    s.lastFullPumpUs = -IDLE_PUMP_US;
    s.inFreeze = false;
}

void serviceBreak() {
    State& s = st();
    if (s.servingBreak) return;
    s.servingBreak = true;
    platform::detail::serviceBreak();
    s.servingBreak = false;
}

}  // namespace sdl

// The window's events: keys into the BIOS buffer (or acted on: Pause, full
// screen, screenshot), focus, exposure, closing.
#include "platform/sdl/sdl_state.h"
#include "platform/replay.h"

#include "formats/png.h"
#include "platform/sdl/sdl_x11.h"

#include <cstdio>
#include <string>
#include <utility>

#include <poll.h>

namespace sdl {

namespace {

void screenshot() {
    std::string name, error;
    if (!pngfile::writeScreenshot(platform::frame(), st().palette, name, error))
        std::fprintf(stderr, "tarvolk: screenshot not saved: %s\n", error.c_str());
}

void act(const KeyOut& k) {
    State& s = st();
    switch (k.kind) {
    case KeyOut::Kind::Word:
    case KeyOut::Kind::CtrlBreak:
        if (k.breakRequest) platform::detail::requestBreak();
        keystroke(k.word);
        break;
    case KeyOut::Kind::Pause: s.pausedByKey = true; break;
    case KeyOut::Kind::Fullscreen: toggleFullscreen(); break;
    case KeyOut::Kind::Screenshot: screenshot(); break;
    }
}

void actOnKeys() {
    State& s = st();
    if (!s.keyOut.empty()) s.lastFullPumpUs = -IDLE_PUMP_US;
    for (const auto& k : s.keyOut) act(k);
    s.keyOut.clear();
}

void handleWindowEvent(const SDL_WindowEvent& e) {
    State& s = st();
    switch (e.event) {
    // Closing the window ends the program as a break does, without the tone.
    case SDL_WINDOWEVENT_CLOSE: platform::exitImmediate(0);
    case SDL_WINDOWEVENT_FOCUS_LOST: s.focusLost = true; break;
    case SDL_WINDOWEVENT_FOCUS_GAINED: s.focusLost = false; break;
    case SDL_WINDOWEVENT_SIZE_CHANGED: keepMinimumSize(); [[fallthrough]];
    case SDL_WINDOWEVENT_EXPOSED:
        if (s.window) repaint();
        break;
    case SDL_WINDOWEVENT_DISPLAY_CHANGED:
        if (s.window) readRefreshRate();
        break;
    default: break;
    }
}

// The GPU lost what it drew (its targets), or its textures too (the device).
void renderReset(bool deviceLost) {
    State& s = st();
    if (!s.renderer) return;
    if (deviceLost) makeTexture();
    if (s.texture) repaint();
}

}  // namespace

void keystroke(platform::KeyWord word) {
    State& s = st();
    if (s.pausedByKey)
        s.pausedByKey = false;  // the key that ends a pause is dropped
    else
        s.keys.push(word);
}

void handle(const SDL_Event& e) {
    State& s = st();
    switch (e.type) {
    case SDL_QUIT: platform::exitImmediate(0);  // as closing the window
    case SDL_KEYDOWN:
        s.translator.keyDown(e.key, s.keyOut);
        actOnKeys();
        break;
    case SDL_TEXTINPUT:
        s.translator.text(e.text.text, s.keyOut);
        actOnKeys();
        break;
    case SDL_WINDOWEVENT: handleWindowEvent(e.window); break;
    case SDL_RENDER_DEVICE_RESET:
    case SDL_RENDER_TARGETS_RESET: renderReset(e.type == SDL_RENDER_DEVICE_RESET); break;
    default: gamepadEvent(e); break;
    }
}

void drainEvents() {
    State& s = st();
    SDL_Event events[16];
    int n;
    while ((n = SDL_PeepEvents(events, 16, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT)) > 0)
        for (int i = 0; i < n; ++i) handle(events[i]);
    s.translator.flush(s.keyOut);
    actOnKeys();
}

namespace {

// Events already read from the connection (with a reply) and not yet SDL's.
bool eventsAlreadyRead() {
    State& s = st();
    return x11::eventsRead(std::exchange(s.repliedSinceRead, false));
}

}  // namespace

void pump() {
    State& s = st();
    if (!s.videoUp) return;
    const std::int64_t now = nowUs();
    if (now - s.lastPumpUs >= PUMP_GAP_US) {
        s.lastPumpUs = now;
        pollfd p{s.xFd, POLLIN, 0};
        if (s.xFd < 0 || now - s.lastFullPumpUs >= IDLE_PUMP_US || eventsAlreadyRead() || poll(&p, 1, 0) != 0) {
            SDL_PumpEvents();
            s.lastFullPumpUs = now;
        } else {
            pollGamepads();
        }
    }
    drainEvents();  // what is already in SDL's queue, always
}

void enter() {
    st().knownClean = false;  // the game may have drawn since the last call
    replay::breakPointCall();
    serviceEnd();
    serviceBreak();
    pump();
    freezeWhilePaused();
    serviceBreak();
}

}  // namespace sdl

namespace platform {

bool keyWaiting() {
    sdl::enter();
    sdl::presentWhenDue();
    // A replay answers for the player, whose keys go nowhere meanwhile.
    if (replay::mode() == replay::Mode::Playing) sdl::st().keys.clear();
    return replay::keyTest(!sdl::st().keys.empty());
}

KeyWord takeKey() {
    sdl::enter();
    return replay::keyTaken(sdl::st().keys.pop());
}

}  // namespace platform

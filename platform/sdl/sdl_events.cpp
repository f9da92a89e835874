// The window's events: keys into the BIOS buffer (or acted on: Pause, full
// screen, screenshot), focus, exposure, closing.
#include "platform/sdl/sdl_state.h"
#include "platform/backend.h"

#include "formats/png.h"
#include "platform/sdl/sdl_x11.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>

#include <poll.h>

namespace sdl {

namespace {

void screenshot() {
    std::string name, error;
    if (!pngfile::writeScreenshot(platform::frame(), windowState().palette.data(), name, error)) {
        std::fprintf(stderr, "tarvolk: screenshot not saved: %s\n", error.c_str());
        platform::notice("Screenshot not saved: see the terminal");
        return;
    }
    platform::notice(("Screenshot " + name).c_str());
}

void act(const KeyOut& k) {
    State& s = windowState();
    switch (k.kind) {
    case KeyOut::Kind::Word:
    case KeyOut::Kind::CtrlBreak:
        if (k.breakRequest) platform::detail::requestBreak();
        keystroke(k.word);
        break;
    case KeyOut::Kind::Pause: s.pausedByKey = true; break;
    case KeyOut::Kind::Fullscreen: toggleFullscreen(); break;
    case KeyOut::Kind::Screenshot: screenshot(); break;
    case KeyOut::Kind::Mute: toggleMute(); break;
    }
}

void actOnKeys() {
    State& s = windowState();
    if (!s.keyOut.empty()) s.followUpUs = 0;  // what a key brings may follow it
    for (const auto& k : s.keyOut) act(k);
    s.keyOut.clear();
}

void handleWindowEvent(const SDL_WindowEvent& e) {
    State& s = windowState();
    switch (e.event) {
    // Closing the window ends the program as a break does, without the tone.
    case SDL_WINDOWEVENT_CLOSE: platform::exitImmediate(0);
    // Play stays frozen once the focus is back, until the player shows up with a key.
    case SDL_WINDOWEVENT_FOCUS_LOST: s.focusLost = s.pausedByKey = true; break;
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
    State& s = windowState();
    if (!s.renderer) return;
    if (deviceLost) makeTexture();
    if (s.texture) repaint();
}

}  // namespace

void keystroke(platform::KeyWord word) {
    State& s = windowState();
    if (s.focusLost && s.pausedByKey) return;  // no key ends a pause before the focus is back
    if (s.pausedByKey)
        s.pausedByKey = false;  // the key that ends a pause is dropped
    else
        s.keys.push(word);
}

void handle(const SDL_Event& e) {
    State& s = windowState();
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
    State& s = windowState();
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
    State& s = windowState();
    return x11::eventsRead(std::exchange(s.repliedSinceRead, false));
}

// SDL reads the window system and acts on its timers. news: the connection
// had something, so more may settle shortly.
void readWindowSystem(std::int64_t now, bool news) {
    State& s = windowState();
    SDL_PumpEvents();
    s.lastPumpUs = s.lastFullPumpUs = now;
    s.followUpUs = news ? now + FOLLOW_UP_US : -1;
}

// When SDL must read even without news from the connection.
std::int64_t timedReadUs() {
    const State& s = windowState();
    const std::int64_t idle = s.lastFullPumpUs + IDLE_PUMP_US;
    return s.followUpUs >= 0 ? std::min(idle, s.followUpUs) : idle;
}

}  // namespace

void pump() {
    State& s = windowState();
    if (!s.videoUp) return;
    const std::int64_t now = nowUs();
    if (now - s.lastPumpUs >= PUMP_GAP_US) {
        s.lastPumpUs = now;
        pollfd p{s.xFd, POLLIN, 0};
        if (s.xFd < 0 || eventsAlreadyRead() || poll(&p, 1, 0) > 0)
            readWindowSystem(now, s.xFd >= 0);
        else if (now >= timedReadUs())
            readWindowSystem(now, false);
        else
            pollGamepads();
    }
    drainEvents();  // what is already in SDL's queue, always
}

void waitForEvents(std::int64_t untilUs) {
    State& s = windowState();
    if (s.videoUp && s.xFd < 0) {
        // No connection to watch (another video driver): SDL's own wait, in
        // slices short enough not to hold up a break.
        const std::int64_t ms = std::clamp<std::int64_t>((untilUs - nowUs() + 999) / 1000, 0, 100);
        SDL_Event e;
        if (SDL_WaitEventTimeout(&e, static_cast<int>(ms))) handle(e);
        drainEvents();
        return;
    }
    if (s.videoUp) {
        if (eventsAlreadyRead()) {
            readWindowSystem(nowUs(), true);
            drainEvents();
            return;
        }
        untilUs = std::min(untilUs, timedReadUs());
        // A pad is read, not waited on.
        if (gamepadsOpen()) untilUs = std::min(untilUs, nowUs() + GAMEPAD_POLL_US);
    }
    // The kernel wakes us: the connection has data, a signal wrote to the
    // wake-up pipe, or the time has come.
    pollfd fds[2] = {{platform::detail::wakeupFd(), POLLIN, 0}, {s.videoUp ? s.xFd : -1, POLLIN, 0}};
    const std::int64_t left = untilUs - nowUs();
    if (left > 0) {
        const timespec t{static_cast<time_t>(left / 1000000), static_cast<long>(left % 1000000) * 1000};
        ppoll(fds, 2, &t, nullptr);
    }
    if (fds[0].revents) platform::detail::drainWakeups();
    if (!s.videoUp) return;
    const std::int64_t now = nowUs();
    s.lastPumpUs = now;  // the connection was watched until now
    if (fds[1].revents)
        readWindowSystem(now, true);
    else if (now >= timedReadUs())
        readWindowSystem(now, false);
    else
        pollGamepads();
    drainEvents();
}

}  // namespace sdl

namespace platform::backend {

void enter() {
    sdl::State& s = sdl::windowState();
    s.knownClean = false;  // the game may have drawn since the last call
    sdl::serviceEnd();
    detail::serviceBreak();
    sdl::pump();
    sdl::freezeWhilePaused();
    detail::serviceBreak();
}

bool keyWaiting() {
    sdl::showReplayTitle();
    sdl::presentWhenDue();
    return !sdl::windowState().keys.empty();
}

KeyWord takeKey() { return sdl::windowState().keys.pop(); }

void dropKeys() { sdl::windowState().keys.clear(); }

bool waitForKey(int ms) {
    sdl::State& s = sdl::windowState();
    std::int64_t end = sdl::nowUs() + std::int64_t{std::max(ms, 0)} * 1000;
    for (;;) {
        const std::optional<std::int64_t> due = sdl::presentWhenDue();
        if (!s.keys.empty()) return true;
        if (sdl::nowUs() >= end) return false;
        sdl::waitForEvents(due ? std::min(end, *due) : end);
        sdl::serviceEnd();
        // A break ends the wait at once; the caller acts on it.
        if (detail::breakPending() && !detail::servingBreak()) return !s.keys.empty();
        if (sdl::frozen()) {
            const std::int64_t t = sdl::nowUs();
            sdl::freezeWhilePaused();
            end += sdl::nowUs() - t;  // a pause stops the wait's clock
        }
    }
}

}  // namespace platform::backend

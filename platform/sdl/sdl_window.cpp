// The window: opened at 960x720 or the largest 4:3 multiple that fits the
// desktop, resizable, high-DPI aware, in desktop full screen on request.
#include "platform/sdl/sdl_state.h"

#include "platform/replay.h"
#include "platform/sdl/sdl_x11.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace sdl {

namespace {

void destroyWindow() {
    State& s = windowState();
    if (s.texture) SDL_DestroyTexture(s.texture);
    if (s.renderer) SDL_DestroyRenderer(s.renderer);
    if (s.window) SDL_DestroyWindow(s.window);
    s.texture = nullptr;
    s.renderer = nullptr;
    s.window = nullptr;
    forgetSurfaces();
}

}  // namespace

void prepareSdl() {
    // SIGINT is the break handler's, not a quit event.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // Vsync adds input lag; presentation keeps to the refresh by our own clock.
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    // The window surface must be the plain one, not a texture in disguise.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
}

void noWindow() {
    std::fprintf(stderr, "tarvolk: cannot open a window: %s\n", SDL_GetError());
    platform::exitImmediate(1);
}

void noDisplay() {
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    if (asked && *asked) {
        std::fprintf(stderr, "tarvolk: cannot open a window: SDL_VIDEODRIVER=%s does not start\n", asked);
    } else {
        const char* x11 = SDL_getenv("DISPLAY");
        const char* wayland = SDL_getenv("WAYLAND_DISPLAY");
        const bool hasX11 = x11 && *x11, hasWayland = wayland && *wayland;
        std::fprintf(stderr,
                     "tarvolk: cannot open a window: no X11 or Wayland display answers "
                     "(DISPLAY%s%s, WAYLAND_DISPLAY%s%s)\n",
                     hasX11 ? "=" : " not set", hasX11 ? x11 : "", hasWayland ? "=" : " not set",
                     hasWayland ? wayland : "");
    }
    platform::exitImmediate(1);
}

namespace {

bool fullscreen(SDL_Window* window) {
    return windowState().ownFullscreen || (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

void setFullscreen(SDL_Window* window, bool on) {
    State& s = windowState();
    if (on == fullscreen(window)) return;
    s.wholeFrame = true;
    if (!x11::withoutWindowManager(window)) {
        SDL_SetWindowFullscreen(window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
        return;
    }
    // Nobody would act on SDL's request, and SDL would go on drawing for a
    // size the window does not have: the window takes the display itself.
    if (on) {
        SDL_Rect bounds{};
        if (SDL_GetDisplayBounds(std::max(SDL_GetWindowDisplayIndex(window), 0), &bounds) != 0) return;
        SDL_GetWindowPosition(window, &s.windowed.x, &s.windowed.y);
        SDL_GetWindowSize(window, &s.windowed.w, &s.windowed.h);
        SDL_SetWindowPosition(window, bounds.x, bounds.y);
        SDL_SetWindowSize(window, bounds.w, bounds.h);
    } else {
        SDL_SetWindowSize(window, s.windowed.w, s.windowed.h);
        SDL_SetWindowPosition(window, s.windowed.x, s.windowed.y);
    }
    s.ownFullscreen = on;
}

}  // namespace

SDL_Window* createWindow() {
    State& s = windowState();
    int k = 3;  // times 320x240, less when the desktop is smaller
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0)
        k = std::clamp(std::min(usable.w / 320, usable.h / 240), 1, 3);
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    // Shown once in full screen, which is made in one of two ways.
    if (s.startFullscreen) flags |= SDL_WINDOW_HIDDEN;
    SDL_Window* window =
        SDL_CreateWindow(TITLE, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 320 * k, 240 * k, flags);
    if (!window) return nullptr;
    SDL_SetWindowMinimumSize(window, 320, 240);
    s.ownFullscreen = false;
    if (s.startFullscreen) {
        setFullscreen(window, true);
        SDL_ShowWindow(window);
    }
    return window;
}

void toggleFullscreen() { setFullscreen(windowState().window, !fullscreen(windowState().window)); }

void keepMinimumSize() {
    State& s = windowState();
    if (!s.window || fullscreen(s.window) || !x11::withoutWindowManager(s.window)) return;
    int w = 0, h = 0, minW = 0, minH = 0;
    SDL_GetWindowSize(s.window, &w, &h);
    SDL_GetWindowMinimumSize(s.window, &minW, &minH);
    if (w < minW || h < minH) SDL_SetWindowSize(s.window, std::max(w, minW), std::max(h, minH));
}

void readRefreshRate() {
    State& s = windowState();
    SDL_DisplayMode mode{};
    const int display = SDL_GetWindowDisplayIndex(s.window);
    if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0)
        s.periodUs = 1000000 / mode.refresh_rate;
    else
        s.periodUs = DEFAULT_PERIOD_US;
}

}  // namespace sdl

namespace sdl {

std::string windowTitle() {
    if (replay::mode() == replay::Mode::Playing) return std::string(TITLE) + ": " + replay::viewerTitle();
    const std::string& status = windowState().status;
    return status.empty() ? std::string(TITLE) : std::string(TITLE) + ": " + status;
}

void showReplayTitle() {
    const State& s = windowState();
    if (replay::mode() != replay::Mode::Playing || !s.window || s.inFreeze) return;
    const std::string title = windowTitle();
    if (title != SDL_GetWindowTitle(s.window)) SDL_SetWindowTitle(s.window, title.c_str());
}

}  // namespace sdl

namespace platform {

void showStatus(const char* text) {
    sdl::State& s = sdl::windowState();
    if (s.status == text) return;
    s.status = text;
    replay::statusShown(text);
    // The pause's title stays until the pause ends, which puts this one up.
    if (s.window && !s.inFreeze) SDL_SetWindowTitle(s.window, sdl::windowTitle().c_str());
}

bool startupOption(const char* option) {
    if (std::strcmp(option, "--fullscreen") != 0) return false;
    sdl::windowState().startFullscreen = true;
    return true;
}

void openGraphics() {
    detail::breakPoint();
    sdl::State& s = sdl::windowState();
    if (s.window) return;
    sdl::installEndSignals();
    sdl::prepareSdl();
    if (!sdl::startVideo()) sdl::noDisplay();
    s.videoUp = true;
    s.window = sdl::createWindow();
    if (!s.window) sdl::noWindow();
    sdl::chooseRenderer();
    s.xFd = sdl::x11::attach(s.window);
    sdl::readRefreshRate();
    SDL_StartTextInput();
    sdl::startGamepads();
    s.everPresented = false;
    sdl::noticeEnd();  // one whose time ran out while closed is not drawn
    sdl::repaint();
}

void closeGraphics() {
    detail::breakPoint();
    sdl::State& s = sdl::windowState();
    if (!s.videoUp) return;
    sdl::stopGamepads();
    sdl::x11::detach();
    sdl::destroyWindow();
    s.xFd = -1;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    s.videoUp = false;
    s.translator.clear();
    s.pausedByKey = s.focusLost = false;
    s.wholeFrame = true;
}

}  // namespace platform

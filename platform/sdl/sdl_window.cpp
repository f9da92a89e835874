// The window: opened at 960x720 or the largest 4:3 multiple that fits the
// desktop, resizable, high-DPI aware, in desktop full screen on request.
#include "platform/sdl/sdl_state.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace sdl {

namespace {

void destroyWindow() {
    State& s = st();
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
        auto said = [](const char* name) {
            const char* v = SDL_getenv(name);
            return std::string(name) + (v && *v ? "=" + std::string(v) : " not set");
        };
        std::fprintf(stderr, "tarvolk: cannot open a window: no X11 or Wayland display answers (%s, %s)\n",
                     said("DISPLAY").c_str(), said("WAYLAND_DISPLAY").c_str());
    }
    platform::exitImmediate(1);
}

SDL_Window* createWindow() {
    int k = 3;  // times 320x240, less when the desktop is smaller
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0)
        k = std::clamp(std::min(usable.w / 320, usable.h / 240), 1, 3);
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (st().startFullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    return SDL_CreateWindow(TITLE, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 320 * k, 240 * k, flags);
}

void toggleFullscreen() {
    State& s = st();
    const bool full = (SDL_GetWindowFlags(s.window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(s.window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    s.wholeFrame = true;
}

void readRefreshRate() {
    State& s = st();
    SDL_DisplayMode mode{};
    const int display = SDL_GetWindowDisplayIndex(s.window);
    if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0)
        s.periodUs = 1000000 / mode.refresh_rate;
    else
        s.periodUs = DEFAULT_PERIOD_US;
}

}  // namespace sdl

namespace platform {

bool startupOption(const char* option) {
    if (std::strcmp(option, "--fullscreen") != 0) return false;
    sdl::st().startFullscreen = true;
    return true;
}

void openGraphics() {
    sdl::enter();
    sdl::State& s = sdl::st();
    if (s.window) return;
    sdl::installEndSignals();
    sdl::prepareSdl();
    if (!sdl::startVideo()) sdl::noDisplay();
    s.videoUp = true;
    s.window = sdl::createWindow();
    if (!s.window) sdl::noWindow();
    sdl::chooseRenderer();
    s.xFd = sdl::x11Connection(s.window);
    sdl::readRefreshRate();
    SDL_StartTextInput();
    s.everPresented = false;
    sdl::repaint();
}

void closeGraphics() {
    sdl::enter();
    sdl::State& s = sdl::st();
    if (!s.videoUp) return;
    sdl::destroyWindow();
    s.xFd = -1;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    s.videoUp = false;
    s.translator.clear();
    s.pausedByKey = s.focusLost = false;
    s.wholeFrame = true;
}

}  // namespace platform

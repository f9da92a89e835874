// The window backend: the frame in an SDL2 window, the keyboard, the speaker.
//
// Everything happens inside platform calls on the game's one thread: events
// are pumped and the frame presented there, never behind the game's back.

#include "platform/common.h"
#include "formats/palette.h"
#include "formats/png.h"
#include "platform/platform.h"
#include "platform/sdl/sdl_keys.h"
#include "platform/sdl/sdl_options.h"
#include "platform/sdl/sdl_scale.h"
#include "platform/sdl/sdl_testing.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include <dlfcn.h>
#include <poll.h>
#include <sys/stat.h>

namespace {


// Static storage: valid before any constructor runs, so code run during
// static initialisation may cache the pointer.
alignas(64) std::uint8_t gFrame[SCREEN_BYTES];

constexpr std::int64_t DEFAULT_PERIOD_US = 1000000 / 60;
constexpr int PACED_STEP_MS = 8;
// Long sleeps still answer the window (expose, close) this often.
constexpr std::int64_t SLEEP_SLICE_US = 100000;
constexpr int FREEZE_WAIT_MS = 200;
// Calls that follow one another closely (a key test, then a sleep) read the
// window system once: reading it costs system calls, and a key cannot tell.
constexpr std::int64_t PUMP_GAP_US = 1000;
// With an X connection to watch, an idle window is read only when the
// connection has something, or this often (SDL's own timers).
constexpr std::int64_t IDLE_PUMP_US = 50000;
constexpr const char* TITLE = "Tarvolk";
constexpr const char* PAUSED_TITLE = "Tarvolk - paused";

std::int64_t nowUs() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void sleepUntilUs(std::int64_t t) {
    std::this_thread::sleep_until(std::chrono::steady_clock::time_point(std::chrono::microseconds(t)));
}

struct Speaker {
    SDL_AudioDeviceID device = 0;
    bool failed = false;
    int rate = 0;
    std::atomic<int> hz{0};
    std::uint32_t phase = 0;  // 32-bit fraction of a period, audio thread only
};

struct State {
    bool startFullscreen = false;
    bool videoUp = false;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;

    std::uint8_t palette[768]{};   // six-bit components, as kept
    std::uint32_t colours[256]{};  // the same as 0xFFRRGGBB
    std::uint8_t shown[SCREEN_BYTES]{};
    bool paletteChanged = false;
    bool wholeFrame = true;  // next presentation redraws everything
    std::int64_t periodUs = DEFAULT_PERIOD_US;
    std::int64_t lastPresentUs = 0;
    bool everPresented = false;
    std::uint64_t presentCount = 0;

    // CPU path
    sdlwindow::Scaler scaler;
    SDL_Surface* lastSurface = nullptr;
    int lastW = -1, lastH = -1;
    SDL_Surface* shadow = nullptr;  // when the window's pixels are not 32-bit RGB
    std::vector<SDL_Rect> rects;

    platform::detail::KeyBuffer keys;
    sdlwindow::KeyTranslator translator;
    std::vector<sdlwindow::KeyOut> keyOut;
    bool pausedByKey = false;
    bool focusLost = false;
    bool inFreeze = false;
    bool servingBreak = false;  // the break handler's own calls never freeze
    std::int64_t lastPumpUs = -PUMP_GAP_US;
    std::int64_t lastFullPumpUs = -IDLE_PUMP_US;
    int xFd = -1;  // the X connection, when there is one
    void (*freezeHook)() = nullptr;

    Speaker speaker;

    State() {
        for (auto& c : colours) c = 0xFF000000u;
        keyOut.reserve(8);
        rects.reserve(SCREEN_H);
    }
};

State& st() {
    static State* s = new State;  // never destroyed: usable during exit
    return *s;
}

// Hints SDL reads when a subsystem starts.
void prepareSdl() {
    // SIGINT is the break handler's, not a quit event.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    // The window surface must be the plain one, not a texture in disguise.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
}

[[noreturn]] void noWindow() {
    std::fprintf(stderr, "tarvolk: cannot open a window: %s\n", SDL_GetError());
    platform::exitImmediate(1);
}

// --- Presentation -------------------------------------------------------------

bool isDirectFormat(const SDL_Surface* s) {
    return s->format->BytesPerPixel == 4 &&
           (s->format->format == SDL_PIXELFORMAT_RGB888 || s->format->format == SDL_PIXELFORMAT_ARGB8888);
}

void presentCpu() {
    State& s = st();
    SDL_Surface* surface = SDL_GetWindowSurface(s.window);
    if (!surface) return;
    bool all = s.wholeFrame || s.paletteChanged || surface != s.lastSurface ||
               surface->w != s.lastW || surface->h != s.lastH;
    if (surface != s.lastSurface || surface->w != s.lastW || surface->h != s.lastH) {
        s.scaler.layout(surface->w, surface->h);
        s.lastSurface = surface;
        s.lastW = surface->w;
        s.lastH = surface->h;
    }
    SDL_Surface* target = surface;
    if (!isDirectFormat(surface)) {
        if (!s.shadow || s.shadow->w != surface->w || s.shadow->h != surface->h) {
            SDL_FreeSurface(s.shadow);
            s.shadow = SDL_CreateRGBSurfaceWithFormat(0, surface->w, surface->h, 32, SDL_PIXELFORMAT_RGB888);
            if (!s.shadow) return;
        }
        target = s.shadow;
    }
    if (all) SDL_FillRect(target, nullptr, 0);
    if (SDL_MUSTLOCK(target) && SDL_LockSurface(target) != 0) return;

    auto* pixels = static_cast<std::uint8_t*>(target->pixels);
    const sdlwindow::Viewport& v = s.scaler.viewport();
    s.rects.clear();
    int runFirst = -1, runLast = -1;  // target rows of the rows being sent
    auto closeRun = [&] {
        if (runFirst < runLast) s.rects.push_back({v.x, runFirst, v.w, runLast - runFirst});
        runFirst = runLast = -1;
    };
    for (int sy = 0; sy < SCREEN_H; ++sy) {
        const std::uint8_t* src = gFrame + sy * SCREEN_W;
        if (!all && std::memcmp(src, s.shown + sy * SCREEN_W, SCREEN_W) == 0) {
            closeRun();
            continue;
        }
        int first = s.scaler.firstRow(sy), last = s.scaler.lastRow(sy);
        if (first >= last) continue;
        s.scaler.drawRow(sy, src, s.colours, pixels, target->pitch);
        if (runFirst < 0) runFirst = first;
        runLast = last;
    }
    closeRun();
    if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);

    if (all) {
        s.rects.clear();
        s.rects.push_back({0, 0, surface->w, surface->h});
    }
    if (s.rects.empty()) return;
    if (target != surface)
        for (SDL_Rect r : s.rects) SDL_BlitSurface(target, &r, surface, &r);
    SDL_UpdateWindowSurfaceRects(s.window, s.rects.data(), static_cast<int>(s.rects.size()));
}

void presentGpu() {
    State& s = st();
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(s.texture, nullptr, &pixels, &pitch) == 0) {
        for (int y = 0; y < SCREEN_H; ++y) {
            auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(pixels) + y * pitch);
            const std::uint8_t* src = gFrame + y * SCREEN_W;
            for (int x = 0; x < SCREEN_W; ++x) row[x] = s.colours[src[x]];
        }
        SDL_UnlockTexture(s.texture);
    }
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(s.renderer, &w, &h);  // pixels, not points
    sdlwindow::Viewport v = sdlwindow::fitFourThree(w, h);
    SDL_SetRenderDrawColor(s.renderer, 0, 0, 0, 255);
    SDL_RenderClear(s.renderer);
    if (v.w > 0 && v.h > 0) {
        SDL_Rect dst{v.x, v.y, v.w, v.h};
        SDL_RenderCopy(s.renderer, s.texture, nullptr, &dst);
    }
    SDL_RenderPresent(s.renderer);
}

void present() {
    State& s = st();
    if (!s.window) return;
    if (s.renderer)
        presentGpu();
    else
        presentCpu();
    std::memcpy(s.shown, gFrame, SCREEN_BYTES);
    s.paletteChanged = false;
    s.wholeFrame = false;
    s.lastPresentUs = nowUs();
    s.lastFullPumpUs = -IDLE_PUMP_US;  // the server's reply may have brought events along
    s.everPresented = true;
    ++s.presentCount;
}

bool changed() {
    State& s = st();
    return s.paletteChanged || s.wholeFrame || std::memcmp(gFrame, s.shown, SCREEN_BYTES) != 0;
}

// Presents when something changed and a refresh has passed since the last
// presentation. Returns when a change still waiting becomes due, or -1.
std::int64_t presentWhenDue() {
    State& s = st();
    if (!s.window || !changed()) return -1;
    std::int64_t due = s.lastPresentUs + s.periodUs;
    if (s.everPresented && nowUs() < due) return due;
    present();
    return -1;
}

// The window lost what it showed (exposed, resized): show it again now.
void repaint() {
    st().wholeFrame = true;
    present();
}

void readRefreshRate() {
    State& s = st();
    SDL_DisplayMode mode{};
    int display = SDL_GetWindowDisplayIndex(s.window);
    if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0)
        s.periodUs = 1000000 / mode.refresh_rate;
    else
        s.periodUs = DEFAULT_PERIOD_US;
}

// --- Events -------------------------------------------------------------------

void toggleFullscreen() {
    State& s = st();
    bool full = (SDL_GetWindowFlags(s.window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(s.window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    s.wholeFrame = true;
}

void screenshot() {
    std::string name, error;
    if (!pngfile::writeScreenshot(gFrame, st().palette, name, error))
        std::fprintf(stderr, "tarvolk: screenshot not saved: %s\n", error.c_str());
}

void act(const sdlwindow::KeyOut& k) {
    State& s = st();
    switch (k.kind) {
    case sdlwindow::KeyOut::Word:
    case sdlwindow::KeyOut::CtrlBreak:
        if (k.breakRequest) platform::detail::requestBreak();
        if (s.pausedByKey)
            s.pausedByKey = false;  // the key that ends a pause is dropped
        else
            s.keys.push(k.word);
        break;
    case sdlwindow::KeyOut::Pause: s.pausedByKey = true; break;
    case sdlwindow::KeyOut::Fullscreen: toggleFullscreen(); break;
    case sdlwindow::KeyOut::Screenshot: screenshot(); break;
    }
}

void actOnKeys() {
    State& s = st();
    if (!s.keyOut.empty()) s.lastFullPumpUs = -IDLE_PUMP_US;
    for (const auto& k : s.keyOut) act(k);
    s.keyOut.clear();
}

void handle(const SDL_Event& e) {
    State& s = st();
    switch (e.type) {
    case SDL_QUIT:
        // Closing the window ends the program as a break does, without the tone.
        platform::exitImmediate(0);
    case SDL_KEYDOWN:
        s.translator.keyDown(e.key, s.keyOut);
        actOnKeys();
        break;
    case SDL_TEXTINPUT:
        s.translator.text(e.text.text, s.keyOut);
        actOnKeys();
        break;
    case SDL_WINDOWEVENT:
        switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE: platform::exitImmediate(0);
        case SDL_WINDOWEVENT_FOCUS_LOST: s.focusLost = true; break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: s.focusLost = false; break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            if (s.window) repaint();
            break;
        case SDL_WINDOWEVENT_DISPLAY_CHANGED:
            if (s.window) readRefreshRate();
            break;
        default: break;
        }
        break;
    case SDL_RENDER_DEVICE_RESET:
    case SDL_RENDER_TARGETS_RESET:
        if (s.renderer) {
            if (e.type == SDL_RENDER_DEVICE_RESET) {
                SDL_DestroyTexture(s.texture);
                s.texture = SDL_CreateTexture(s.renderer, SDL_PIXELFORMAT_ARGB8888,
                                              SDL_TEXTUREACCESS_STREAMING, SCREEN_W, SCREEN_H);
            }
            if (s.texture) repaint();
        }
        break;
    default: break;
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

void pump() {
    State& s = st();
    if (!s.videoUp) return;
    std::int64_t now = nowUs();
    if (now - s.lastPumpUs >= PUMP_GAP_US) {
        s.lastPumpUs = now;
        pollfd p{s.xFd, POLLIN, 0};
        if (s.xFd < 0 || now - s.lastFullPumpUs >= IDLE_PUMP_US || poll(&p, 1, 0) != 0) {
            SDL_PumpEvents();
            s.lastFullPumpUs = now;
        }
    }
    drainEvents();  // what is already in SDL's queue, always
}

bool frozen() { return st().pausedByKey || st().focusLost; }

void serviceBreak();

// Holds the game inside this call while paused or unfocused: the CPU idles in
// the event wait, the window is repainted when it needs it.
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
        // A break (Ctrl+C, Ctrl+Break, SIGINT) is not held up by a pause.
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

// What every [break point] call does first.
void enter() {
    serviceBreak();
    pump();
    freezeWhilePaused();
    serviceBreak();
}

// Waits ms milliseconds, presenting when due on the way.
void timedWait(int ms) {
    std::int64_t end = nowUs() + static_cast<std::int64_t>(std::max(ms, 0)) * 1000;
    for (;;) {
        std::int64_t due = presentWhenDue();
        std::int64_t now = nowUs();
        if (now >= end) return;
        std::int64_t until = std::min(end, now + SLEEP_SLICE_US);
        if (due >= 0) until = std::min(until, due);
        sleepUntilUs(until);
        // Nothing draws during a sleep: without a presentation waiting for
        // its refresh there is nothing to look at again.
        if (until == end && due < 0) return;
        if (until < end) pump();
    }
}

// --- Window -------------------------------------------------------------------

bool softwareGl() {
    using GetString = const unsigned char* (*)(unsigned);
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    if (!getString) return false;
    const char* name = reinterpret_cast<const char*>(getString(0x1F01));  // GL_RENDERER
    if (!name) return false;
    for (const char* soft : {"llvmpipe", "softpipe", "Software", "SWR", "swrast"})
        if (std::strstr(name, soft)) return true;
    return false;
}

// An X server with no GPU behind it (Xvfb, a remote display) offers no DRI3,
// DRI2 or NV-GLX: asking it for OpenGL would only load a software rasteriser,
// tens of megabytes to do slower what the CPU path does.
bool x11WithoutGpu(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    void* lib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (!lib) return false;
    using Query = int (*)(::Display*, const char*, int*, int*, int*);
    auto query = reinterpret_cast<Query>(dlsym(lib, "XQueryExtension"));
    bool gpu = true;
    if (query) {
        int op = 0, event = 0, error = 0;
        gpu = false;
        for (const char* ext : {"DRI3", "DRI2", "NV-GLX"})
            gpu = gpu || query(info.info.x11.display, ext, &op, &event, &error) != 0;
    }
    dlclose(lib);
    return !gpu;
}

int x11Connection(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return -1;
    return ConnectionNumber(info.info.x11.display);
}

SDL_Window* createWindow() {
    State& s = st();
    int k = 3;  // 960x720, or the largest 4:3 multiple that fits the desktop
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0)
        k = std::clamp(std::min(usable.w / 320, usable.h / 240), 1, 3);
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (s.startFullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    return SDL_CreateWindow(TITLE, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 320 * k, 240 * k, flags);
}

// The GPU scales when there is a real one; a software renderer would do the
// same work slower than our own row-by-row CPU path.
void choosePath() {
    State& s = st();
    const char* want = std::getenv("TARVOLK_RENDER");
    bool forceCpu = want && std::strcmp(want, "cpu") == 0;
    bool forceGpu = want && std::strcmp(want, "gpu") == 0;
    if (forceCpu || (!forceGpu && x11WithoutGpu(s.window))) return;
    s.renderer = SDL_CreateRenderer(s.window, -1, SDL_RENDERER_ACCELERATED);
    if (!s.renderer) return;
    SDL_RendererInfo info{};
    bool software = SDL_GetRendererInfo(s.renderer, &info) != 0 ||
                    (info.flags & SDL_RENDERER_SOFTWARE) || !(info.flags & SDL_RENDERER_ACCELERATED) ||
                    (std::strncmp(info.name, "opengl", 6) == 0 && softwareGl());
    if (!software || forceGpu) {
        s.texture = SDL_CreateTexture(s.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                      SCREEN_W, SCREEN_H);
        if (s.texture) {
            SDL_SetTextureBlendMode(s.texture, SDL_BLENDMODE_NONE);
            return;
        }
    }
    // The renderer may have remade the window for OpenGL: start again plainly.
    SDL_DestroyRenderer(s.renderer);
    s.renderer = nullptr;
    SDL_DestroyWindow(s.window);
    s.window = createWindow();
    if (!s.window) noWindow();
}

void destroyWindow() {
    State& s = st();
    if (s.texture) SDL_DestroyTexture(s.texture);
    if (s.renderer) SDL_DestroyRenderer(s.renderer);
    if (s.window) SDL_DestroyWindow(s.window);
    SDL_FreeSurface(s.shadow);
    s.texture = nullptr;
    s.renderer = nullptr;
    s.window = nullptr;
    s.shadow = nullptr;
    s.lastSurface = nullptr;
    s.lastW = s.lastH = -1;
}

// --- Speaker ------------------------------------------------------------------

void fillSquare(void* user, Uint8* stream, int len) {
    auto& sp = *static_cast<Speaker*>(user);
    auto* out = reinterpret_cast<Sint16*>(stream);
    int n = len / static_cast<int>(sizeof(Sint16));
    int hz = sp.hz.load(std::memory_order_relaxed);
    if (hz <= 0) {
        std::memset(stream, 0, static_cast<std::size_t>(len));
        return;
    }
    auto step = static_cast<std::uint32_t>((static_cast<std::uint64_t>(hz) << 32) / static_cast<unsigned>(sp.rate));
    for (int i = 0; i < n; ++i) {
        out[i] = (sp.phase & 0x80000000u) ? Sint16(-3000) : Sint16(3000);
        sp.phase += step;
    }
}

bool openSpeaker() {
    Speaker& sp = st().speaker;
    if (sp.device) return true;
    if (sp.failed) return false;
    prepareSdl();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        sp.failed = true;
        return false;
    }
    SDL_AudioSpec want{}, have{};
    want.freq = 44100;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 1024;
    want.callback = fillSquare;
    want.userdata = &sp;
    sp.rate = want.freq;
    sp.device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!sp.device) {
        sp.failed = true;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    return true;
}

}  // namespace

namespace sdlwindow {

void setStartFullscreen(bool on) { st().startFullscreen = on; }

namespace testing {

std::uint64_t presentCount() { return st().presentCount; }
SDL_Window* window() { return st().window; }
bool cpuPath() { return st().window && !st().renderer; }
bool frozen() { return ::frozen(); }
void setFreezeHook(void (*hook)()) { st().freezeHook = hook; }
void presentNow() { present(); }
std::size_t keysWaiting() { return st().keys.size(); }
void resetInput() {
    State& s = st();
    s.keys.clear();
    s.translator.clear();
    s.keyOut.clear();
    s.pausedByKey = false;
    s.focusLost = false;
}

}  // namespace testing
}  // namespace sdlwindow

namespace platform {

void openGraphics() {
    enter();
    State& s = st();
    if (s.window) return;
    prepareSdl();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) noWindow();
    s.videoUp = true;
    s.window = createWindow();
    if (!s.window) noWindow();
    choosePath();
    s.xFd = x11Connection(s.window);
    readRefreshRate();
    SDL_StartTextInput();
    s.everPresented = false;
    repaint();
}

void closeGraphics() {
    enter();
    State& s = st();
    if (!s.videoUp) return;
    destroyWindow();
    s.xFd = -1;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    s.videoUp = false;
    s.translator.clear();
    s.pausedByKey = s.focusLost = false;
    s.wholeFrame = true;
}

std::uint8_t* frame() { return gFrame; }

void setPaletteEntry(std::uint8_t index, std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    State& s = st();
    std::uint8_t* e = s.palette + 3 * index;
    const std::uint8_t r = red & 63, g = green & 63, b = blue & 63;
    if (e[0] == r && e[1] == g && e[2] == b) return;
    e[0] = r;
    e[1] = g;
    e[2] = b;
    s.colours[index] = 0xFF000000u | (std::uint32_t{palette::dacTo8(r)} << 16) |
                       (std::uint32_t{palette::dacTo8(g)} << 8) | palette::dacTo8(b);
    s.paletteChanged = true;
}

bool keyWaiting() {
    enter();
    presentWhenDue();
    return !st().keys.empty();
}

KeyWord takeKey() {
    enter();
    return st().keys.pop();
}

void sleepMs(int ms) {
    enter();
    timedWait(ms);
}

std::uint64_t monotonicMs() {
    static const std::int64_t start = nowUs();
    return static_cast<std::uint64_t>((nowUs() - start) / 1000);
}

std::int64_t calendarSeconds() { return static_cast<std::int64_t>(std::time(nullptr)); }

void pacedStep() {
    enter();
    timedWait(PACED_STEP_MS);
}

void tone(int hz) {
    if (hz <= 0) {
        silence();
        return;
    }
    if (!openSpeaker()) return;
    Speaker& sp = st().speaker;
    sp.hz.store(std::min(hz, sp.rate / 2), std::memory_order_relaxed);
    SDL_PauseAudioDevice(sp.device, 0);
}

void silence() {
    Speaker& sp = st().speaker;
    sp.hz.store(0, std::memory_order_relaxed);
    if (sp.device) SDL_PauseAudioDevice(sp.device, 1);
}

void exitNormal(int status) { std::exit(status); }

void exitImmediate(int status) {
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(status);
}

}  // namespace platform

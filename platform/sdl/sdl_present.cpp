// Presentation: the frame and palette shown in the window, at most once per
// display refresh and only when they changed. The GPU path converts the frame
// into a streaming texture and lets the GPU scale it; the CPU path scales the
// rows that changed straight into the window surface.
#include "platform/sdl/sdl_state.h"
#include "platform/replay.h"

#include "formats/palette.h"

#include <cstring>

namespace sdl {

namespace {


// Static storage: valid before any constructor runs, so code run during
// static initialisation may cache the pointer.
alignas(64) std::uint8_t gFrame[SCREEN_BYTES];

bool isDirectFormat(const SDL_Surface* s) {
    return s->format->BytesPerPixel == 4 &&
           (s->format->format == SDL_PIXELFORMAT_RGB888 || s->format->format == SDL_PIXELFORMAT_ARGB8888);
}

// What the rows are drawn into: the window surface itself when its pixels are
// 32-bit RGB, else a shadow of its size blitted over; null when there is none.
SDL_Surface* drawTarget(SDL_Surface* surface) {
    State& s = st();
    if (isDirectFormat(surface)) return surface;
    if (!s.shadow || s.shadow->w != surface->w || s.shadow->h != surface->h) {
        SDL_FreeSurface(s.shadow);
        s.shadow = SDL_CreateRGBSurfaceWithFormat(0, surface->w, surface->h, 32, SDL_PIXELFORMAT_RGB888);
    }
    return s.shadow;
}

// Scales every source row, or only those that differ from the ones shown,
// into target, and gathers the window rectangles they cover in st().rects.
// False when the target cannot be locked.
bool drawRows(SDL_Surface* target, bool whole) {
    State& s = st();
    if (SDL_MUSTLOCK(target) && SDL_LockSurface(target) != 0) return false;
    auto* pixels = static_cast<std::uint8_t*>(target->pixels);
    const Viewport& v = s.scaler.viewport();
    s.rects.clear();
    int runFirst = -1, runLast = -1;  // target rows of the rows being sent
    auto closeRun = [&] {
        if (runFirst < runLast) s.rects.push_back({v.x, runFirst, v.w, runLast - runFirst});
        runFirst = runLast = -1;
    };
    for (int sy = 0; sy < SCREEN_H; ++sy) {
        const std::uint8_t* src = gFrame + sy * SCREEN_W;
        if (!whole && std::memcmp(src, s.shown + sy * SCREEN_W, SCREEN_W) == 0) {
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
    return true;
}

void presentCpu() {
    State& s = st();
    SDL_Surface* surface = SDL_GetWindowSurface(s.window);
    if (!surface) return;
    const bool newSurface = surface != s.lastSurface || surface->w != s.lastW || surface->h != s.lastH;
    const bool whole = s.wholeFrame || s.paletteChanged || newSurface;
    if (newSurface) {
        s.scaler.layout(surface->w, surface->h);
        s.lastSurface = surface;
        s.lastW = surface->w;
        s.lastH = surface->h;
    }
    SDL_Surface* target = drawTarget(surface);
    if (!target) return;
    if (whole) SDL_FillRect(target, nullptr, 0);
    if (!drawRows(target, whole)) return;

    if (whole) {
        s.rects.clear();
        s.rects.push_back({0, 0, surface->w, surface->h});
    }
    if (s.rects.empty()) return;
    if (target != surface)
        for (SDL_Rect r : s.rects) SDL_BlitSurface(target, &r, surface, &r);
    for (const SDL_Rect& r : s.rects) s.pixelsSent += static_cast<std::uint64_t>(r.w) * static_cast<std::uint64_t>(r.h);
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
    const Viewport v = fitFourThree(w, h);
    SDL_SetRenderDrawColor(s.renderer, 0, 0, 0, 255);
    SDL_RenderClear(s.renderer);
    if (v.w > 0 && v.h > 0) {
        SDL_Rect dst{v.x, v.y, v.w, v.h};
        SDL_RenderCopy(s.renderer, s.texture, nullptr, &dst);
    }
    SDL_RenderPresent(s.renderer);
}

bool changed() {
    State& s = st();
    return s.paletteChanged || s.wholeFrame || std::memcmp(gFrame, s.shown, SCREEN_BYTES) != 0;
}

}  // namespace

void present() {
    State& s = st();
    if (!s.window) return;
    if (s.renderer)
        presentGpu();
    else
        presentCpu();
    std::memcpy(s.shown, gFrame, SCREEN_BYTES);
    std::memcpy(s.shownColours, s.colours, sizeof s.colours);
    s.paletteChanged = false;
    s.wholeFrame = false;
    s.lastPresentUs = nowUs();
    s.lastFullPumpUs = -IDLE_PUMP_US;  // the server's reply may have brought events along
    s.everPresented = true;
    ++s.presentCount;
}

std::optional<std::int64_t> presentWhenDue() {
    State& s = st();
    if (!s.window || !changed()) return std::nullopt;
    if (nowUs() < s.holdUntilUs) return s.holdUntilUs;
    const std::int64_t due = s.lastPresentUs + s.periodUs;
    if (s.everPresented && nowUs() < due) return due;
    present();
    return std::nullopt;
}

void repaint() {
    if (repaintPause()) return;
    st().wholeFrame = true;
    present();
}

void forgetSurfaces() {
    State& s = st();
    SDL_FreeSurface(s.shadow);
    s.shadow = nullptr;
    s.lastSurface = nullptr;
    s.lastW = s.lastH = -1;
}

}  // namespace sdl

namespace platform {

std::uint8_t* frame() { return sdl::gFrame; }

void holdPresentation(int ms) {
    sdl::State& s = sdl::st();
    if (sdl::changed()) sdl::present();
    // A replay played faster holds for less, as its sleeps are shorter.
    s.holdUntilUs = sdl::nowUs() + static_cast<std::int64_t>(ms > 0 ? ms : 0) * 1000 / replay::speed();
}

void setPaletteEntry(std::uint8_t index, std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    sdl::State& s = sdl::st();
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

}  // namespace platform

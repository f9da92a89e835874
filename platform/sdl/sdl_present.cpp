// Presentation: the frame and palette shown in the window, at most once per
// display refresh and only when they changed. The GPU path converts the frame
// into a streaming texture and lets the GPU scale it; the CPU path scales the
// rectangles that changed straight into the window surface and sends only
// those.
#include "platform/sdl/sdl_state.h"
#include "platform/replay.h"

#include "formats/palette.h"

#include <algorithm>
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

// Scales the areas of the frame into target, and gathers the window
// rectangles they cover in st().rects. False when the target cannot be locked.
bool drawAreas(SDL_Surface* target, const std::vector<Area>& areas) {
    State& s = st();
    if (SDL_MUSTLOCK(target) && SDL_LockSurface(target) != 0) return false;
    auto* pixels = static_cast<std::uint8_t*>(target->pixels);
    s.rects.clear();
    for (const Area& a : areas) {
        const Viewport r = s.scaler.target(a);
        if (r.w <= 0 || r.h <= 0) continue;
        s.scaler.draw(a, gFrame, s.colours, pixels, target->pitch);
        s.rects.push_back({r.x, r.y, r.w, r.h});
    }
    if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
    return true;
}

void presentCpu(const std::vector<Area>& areas, bool whole) {
    State& s = st();
    SDL_Surface* surface = SDL_GetWindowSurface(s.window);
    if (!surface) return;
    if (surface != s.lastSurface || surface->w != s.lastW || surface->h != s.lastH) {
        s.scaler.layout(surface->w, surface->h);
        s.lastSurface = surface;
        s.lastW = surface->w;
        s.lastH = surface->h;
        whole = true;
    }
    SDL_Surface* target = drawTarget(surface);
    if (!target) return;
    static const std::vector<Area> everything{Area{0, 0, SCREEN_W, SCREEN_H}};
    if (whole) SDL_FillRect(target, nullptr, 0);
    if (!drawAreas(target, whole ? everything : areas)) return;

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

void presentGpu(const std::vector<Area>& areas) {
    State& s = st();
    Area box = areas.front();  // the texture takes one rectangle
    for (const Area& a : areas)
        box = {std::min(box.x0, a.x0), std::min(box.y0, a.y0), std::max(box.x1, a.x1), std::max(box.y1, a.y1)};
    const SDL_Rect rect{box.x0, box.y0, box.x1 - box.x0, box.y1 - box.y0};
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(s.texture, &rect, &pixels, &pitch) == 0) {
        for (int y = 0; y < rect.h; ++y) {
            auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(pixels) + y * pitch);
            const std::uint8_t* src = gFrame + (box.y0 + y) * SCREEN_W + box.x0;
            for (int x = 0; x < rect.w; ++x) row[x] = s.colours[src[x]];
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

}  // namespace

bool present() {
    State& s = st();
    if (!s.window) return false;
    // A new palette changes every pixel's colour.
    const bool whole = s.wholeFrame || s.paletteChanged;
    const std::vector<Area>& areas = whole ? s.tracker.all(gFrame) : s.tracker.find(gFrame);
    s.knownClean = true;
    if (areas.empty()) return false;
    if (s.renderer)
        presentGpu(areas);
    else
        presentCpu(areas, whole);
    std::memcpy(s.shownColours, s.colours, sizeof s.colours);
    s.paletteChanged = false;
    s.wholeFrame = false;
    s.lastPresentUs = nowUs();
    s.lastFullPumpUs = -IDLE_PUMP_US;  // the server's reply may have brought events along
    s.everPresented = true;
    ++s.presentCount;
    return true;
}

std::optional<std::int64_t> presentWhenDue() {
    State& s = st();
    if (!s.window) return std::nullopt;
    // Looked at during this call and found unchanged: nothing can wait.
    if (s.knownClean && !s.paletteChanged && !s.wholeFrame) return std::nullopt;
    if (nowUs() < s.holdUntilUs) return s.holdUntilUs;  // looked at then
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
    sdl::present();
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

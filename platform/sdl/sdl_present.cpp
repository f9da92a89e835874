// Presentation: the frame and palette shown in the window, at most once per
// display refresh and only when they changed. The GPU path converts the frame
// into a streaming texture and lets the GPU scale it; the CPU path scales the
// rectangles that changed straight into the window's pixels (on X, in memory
// shared with the server) and sends only those. A notice's sign is drawn over
// the picture in the window's pixels on either path, never into the frame.
#include "platform/sdl/sdl_state.h"
#include "platform/replay.h"

#include "formats/palette.h"
#include "platform/sdl/sdl_x11.h"

#include <algorithm>
#include <cstring>

namespace sdl {

namespace {

// Static storage: valid before any constructor runs, so code run during
// static initialisation may cache the pointer.
alignas(64) std::uint8_t gFrame[SCREEN_BYTES];

// Up to this many window pixels are sent with no reply awaited (a tick's
// changes); more wait for the server to have shown them, so that whole
// pictures (a fade's steps) never run ahead of it.
constexpr std::int64_t UNAWAITED_PIXELS = 65536;

bool isDirectFormat(const SDL_Surface* s) {
    return s->format->BytesPerPixel == 4 &&
           (s->format->format == SDL_PIXELFORMAT_RGB888 || s->format->format == SDL_PIXELFORMAT_ARGB8888);
}

// What SDL's window surface is drawn through: itself when its pixels are
// 32-bit RGB, else a shadow of its size blitted over; null when there is none.
SDL_Surface* drawTarget(SDL_Surface* surface) {
    State& s = windowState();
    if (isDirectFormat(surface)) return surface;
    if (!s.shadow || s.shadow->w != surface->w || s.shadow->h != surface->h) {
        SDL_FreeSurface(s.shadow);
        s.shadow = SDL_CreateRGBSurfaceWithFormat(0, surface->w, surface->h, 32, SDL_PIXELFORMAT_RGB888);
    }
    return s.shadow;
}

// Lays the frame out anew when what is drawn into is new (or a new size);
// true then: all of it is to be drawn.
bool newTarget(const void* target, int w, int h) {
    State& s = windowState();
    if (target == s.lastTarget && w == s.lastW && h == s.lastH) return false;
    s.scaler.layout(w, h);
    s.lastTarget = target;
    s.lastW = w;
    s.lastH = h;
    return true;
}

// Black around the picture, where the frame never lands.
void clearBars(std::uint8_t* pixels, int pitch, int w, int h) {
    const Viewport& v = windowState().scaler.viewport();
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(pixels + static_cast<std::ptrdiff_t>(y) * pitch);
        if (y < v.y || y >= v.y + v.h) {
            std::fill(row, row + w, 0u);
        } else {
            std::fill(row, row + v.x, 0u);
            std::fill(row + v.x + v.w, row + w, 0u);
        }
    }
}

std::int64_t pixelsIn(const std::vector<SDL_Rect>& rects) {
    std::int64_t n = 0;
    for (const SDL_Rect& r : rects) n += std::int64_t{r.w} * r.h;
    return n;
}

void presentCpu(const std::vector<Area>& areas, bool whole) {
    CpuPixels p;
    if (!beginCpu(p)) return;
    whole = whole || p.fresh;
    drawOnCpu(p, gFrame, windowState().colours, areas, whole);
    coverWithNotice(p, whole);
    endCpu(p);
}

void presentGpu(const std::vector<Area>& areas) {
    State& s = windowState();
    Area box = areas.front();  // the texture takes one rectangle
    for (const Area& a : areas)
        box = {std::min(box.x0, a.x0), std::min(box.y0, a.y0), std::max(box.x1, a.x1), std::max(box.y1, a.y1)};
    fillTexture(box, gFrame, s.colours);
    noticeOnRenderer(drawTexture());
    SDL_RenderPresent(s.renderer);
}

}  // namespace

bool beginCpu(CpuPixels& p) {
    State& s = windowState();
    SDL_GetWindowSizeInPixels(s.window, &p.w, &p.h);
    const x11::Canvas c = x11::canvas(p.w, p.h);
    if (c.pixels) {
        // The window's pixels shared with the X server, sent from there.
        p.canvas = true;
        p.pixels = c.pixels;
        p.pitch = c.pitch;
        p.fresh = newTarget(c.pixels, p.w, p.h);
        return true;
    }
    // SDL's window surface, sent by SDL (or in X requests when small).
    p.surface = SDL_GetWindowSurface(s.window);
    if (!p.surface) return false;
    p.fresh = newTarget(p.surface, p.surface->w, p.surface->h);
    p.target = drawTarget(p.surface);
    if (!p.target) return false;
    if (SDL_MUSTLOCK(p.target) && SDL_LockSurface(p.target) != 0) return false;
    p.pixels = static_cast<std::uint8_t*>(p.target->pixels);
    p.pitch = p.target->pitch;
    p.w = p.target->w;
    p.h = p.target->h;
    return true;
}

void drawOnCpu(const CpuPixels& p, const std::uint8_t* frame, const std::uint32_t* colours,
               const std::vector<Area>& areas, bool whole) {
    State& s = windowState();
    s.rects.clear();
    if (whole) {
        clearBars(p.pixels, p.pitch, p.w, p.h);
        s.scaler.draw(Area{0, 0, SCREEN_W, SCREEN_H}, frame, colours, p.pixels, p.pitch);
        s.rects.push_back({0, 0, p.w, p.h});
        return;
    }
    for (const Area& a : areas) {
        const Viewport r = s.scaler.target(a);
        if (r.w <= 0 || r.h <= 0) continue;
        s.scaler.draw(a, frame, colours, p.pixels, p.pitch);
        s.rects.push_back({r.x, r.y, r.w, r.h});
    }
}

void endCpu(const CpuPixels& p) {
    State& s = windowState();
    if (!p.canvas && SDL_MUSTLOCK(p.target)) SDL_UnlockSurface(p.target);
    if (s.rects.empty()) return;
    const std::int64_t pixels = pixelsIn(s.rects);
    s.pixelsSent += static_cast<std::uint64_t>(pixels);
    if (p.canvas) {
        x11::sendCanvas(s.rects.data(), static_cast<int>(s.rects.size()), pixels > UNAWAITED_PIXELS);
        return;
    }
    if (p.target != p.surface)
        for (SDL_Rect r : s.rects) SDL_BlitSurface(p.target, &r, p.surface, &r);
    if (pixels <= UNAWAITED_PIXELS && x11::sendPixels(p.surface, s.rects.data(), static_cast<int>(s.rects.size())))
        return;
    SDL_UpdateWindowSurfaceRects(s.window, s.rects.data(), static_cast<int>(s.rects.size()));
    s.repliedSinceRead = true;
}

void fillInto(SDL_Texture* texture, const Area& box, const std::uint8_t* frame, const std::uint32_t* colours) {
    const SDL_Rect rect{box.x0, box.y0, box.x1 - box.x0, box.y1 - box.y0};
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture, &rect, &pixels, &pitch) != 0) return;
    for (int y = 0; y < rect.h; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(pixels) + y * pitch);
        const std::uint8_t* src = frame + (box.y0 + y) * SCREEN_W + box.x0;
        for (int x = 0; x < rect.w; ++x) row[x] = colours[src[x]];
    }
    SDL_UnlockTexture(texture);
}

void fillTexture(const Area& box, const std::uint8_t* frame, const std::uint32_t* colours) {
    fillInto(windowState().texture, box, frame, colours);
    crtFill(box, frame, colours);
}

Viewport drawTexture() {
    State& s = windowState();
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(s.renderer, &w, &h);  // pixels, not points
    const Viewport v = placeFrame(w, h);
    SDL_SetRenderDrawColor(s.renderer, 0, 0, 0, 255);
    SDL_RenderClear(s.renderer);
    if (v.w > 0 && v.h > 0) {
        SDL_Rect dst{v.x, v.y, v.w, v.h};
        SDL_RenderCopy(s.renderer, s.texture, nullptr, &dst);
        crtOnRenderer(v);
    }
    return v;
}

bool present() {
    State& s = windowState();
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
    s.everPresented = true;
    ++s.presentCount;
    return true;
}

namespace {

std::optional<std::int64_t> presentDue() {
    State& s = windowState();
    // A replay running ahead shows nothing until it gets there.
    if (!s.window || !replay::showing()) return std::nullopt;
    // Looked at during this call and found unchanged: nothing can wait.
    if (s.knownClean && !s.paletteChanged && !s.wholeFrame) return std::nullopt;
    if (nowUs() < s.holdUntilUs) return s.holdUntilUs;  // looked at then
    const std::int64_t due = s.lastPresentUs + s.periodUs;
    if (s.everPresented && nowUs() < due) return due;
    present();
    return std::nullopt;
}

}  // namespace

std::optional<std::int64_t> presentWhenDue() {
    const std::optional<std::int64_t> ends = noticeEnd(), due = presentDue();
    return ends && due ? std::min(*ends, *due) : ends ? ends : due;
}

void repaint() {
    if (repaintPause()) return;
    windowState().wholeFrame = true;
    present();
}

void forgetSurfaces() {
    State& s = windowState();
    SDL_FreeSurface(s.shadow);
    s.shadow = nullptr;
    s.lastTarget = nullptr;
    s.lastW = s.lastH = -1;
    s.noticeBox = {};
    s.glow = s.glowBeside = nullptr;  // went with the renderer
}

}  // namespace sdl

namespace platform {

std::uint8_t* frame() { return sdl::gFrame; }

void holdPresentation(int ms) {
    sdl::State& s = sdl::windowState();
    if (!replay::showing()) return;
    sdl::present();
    // A replay played faster holds for less, as its sleeps are shorter.
    s.holdUntilUs = sdl::nowUs() + std::int64_t{replay::scaled(ms)} * 1000;
}

void setPaletteEntry(std::uint8_t index, std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    sdl::State& s = sdl::windowState();
    if (!s.palette.set(index, red, green, blue)) return;
    const std::uint8_t* e = s.palette.entry(index);
    s.colours[index] = 0xFF000000u | (std::uint32_t{palette::dacTo8(e[0])} << 16) |
                       (std::uint32_t{palette::dacTo8(e[1])} << 8) | palette::dacTo8(e[2]);
    s.paletteChanged = true;
}

}  // namespace platform

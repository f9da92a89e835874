// Notices: a fault around the game (a save that failed) told in a sign near
// the bottom of the picture for a few seconds. Like the pause, it is drawn in
// the window only; the frame and what the presentation keeps are the game's.
// Nothing runs for it while none shows; one that shows is looked at whenever
// the backend wakes anyway, and its end wakes it once.
#include "platform/sdl/sdl_state.h"

#include "platform/sdl/sdl_sign.h"

namespace sdl {

namespace {

// Far longer than any notice the game gives: the sign takes two lines.
constexpr std::size_t MAX_NOTICE = 200;

Sign shownSign(const Viewport& v) { return noticeSign(v, windowState().notice); }

}  // namespace

void redrawNotice() {
    State& s = windowState();
    if (!s.window || !s.everPresented) return;  // the first presentation draws it
    if (repaintPause()) return;
    if (s.renderer) {
        if (!s.texture) return;
        noticeOnRenderer(drawTexture());
        SDL_RenderPresent(s.renderer);
        return;
    }
    CpuPixels p;
    if (!beginCpu(p)) return;
    std::vector<Area> under;
    if (!p.fresh && s.noticeBox.w > 0) under.push_back(s.scaler.source(s.noticeBox));
    drawOnCpu(p, s.tracker.shown(), s.shownColours, under, p.fresh);
    coverWithNotice(p, true);
    if (!p.fresh && s.noticeBox.w > 0) s.rects.push_back({s.noticeBox.x, s.noticeBox.y, s.noticeBox.w, s.noticeBox.h});
    endCpu(p);
}

std::optional<std::int64_t> noticeEnd() {
    State& s = windowState();
    if (s.notice.empty()) return std::nullopt;
    if (nowUs() < s.noticeEndsUs) return s.window ? std::optional(s.noticeEndsUs) : std::nullopt;
    s.notice.clear();
    redrawNotice();
    return std::nullopt;
}

void noticeOnRenderer(const Viewport& v) {
    State& s = windowState();
    if (!s.notice.empty()) signOnRenderer(s.renderer, shownSign(v));
}

void coverWithNotice(const CpuPixels& p, bool whole) {
    State& s = windowState();
    if (whole) {
        s.noticeBox = {};
        if (s.notice.empty()) return;
        const Sign sign = shownSign(s.scaler.viewport());
        signOnPixels(p.pixels, p.pitch, SDL_Rect{0, 0, p.w, p.h}, sign);
        s.noticeBox = sign.box;
        return;
    }
    if (s.noticeBox.w <= 0 || s.notice.empty()) return;
    const SDL_Rect box{s.noticeBox.x, s.noticeBox.y, s.noticeBox.w, s.noticeBox.h};
    std::optional<Sign> sign;
    for (const SDL_Rect& r : s.rects) {
        SDL_Rect clip;
        if (!SDL_IntersectRect(&r, &box, &clip)) continue;
        if (!sign) sign = shownSign(s.scaler.viewport());
        signOnPixels(p.pixels, p.pitch, clip, *sign);
    }
}

}  // namespace sdl

namespace platform {

void notice(const char* text) {
    sdl::State& s = sdl::windowState();
    s.notice.clear();
    for (const char* c = text; c && *c && s.notice.size() < sdl::MAX_NOTICE; ++c) {
        const auto byte = static_cast<unsigned char>(*c);
        s.notice += byte >= ' ' && byte <= '~' ? static_cast<char>(byte) : '?';
    }
    s.noticeEndsUs = sdl::nowUs() + s.noticeUs;
    sdl::redrawNotice();
}

}  // namespace platform

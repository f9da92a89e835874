// The frame on the page's canvas: the game draws into frame(), and what
// changed goes to the browser half at most once a refresh. Alone because the
// frame and the colours are touched only here, by the game and the waits.

#include "formats/palette.h"
#include "platform/platform.h"
#include "platform/replay.h"
#include "platform/web/web_damage.h"
#include "platform/web/web_tab.h"

#include <emscripten.h>

#include <cstring>

namespace {

using webtab::FRAME_BYTES;
using webtab::FRAME_H;
using webtab::FRAME_W;

// Static storage: valid before any constructor runs.
alignas(16) std::uint8_t gFrame[FRAME_BYTES];

constexpr double REFRESH_MS = 1000.0 / 60.0;

// clang-format off
EM_JS(void, host_present, (const void* pixels, const void* rects, int count), {
    Module.tarvolkHost.present(pixels, rects, count);
});
// clang-format on

}  // namespace

namespace webtab {

// Draws what changed since the last presentation: the bands of rows around
// the changed pixels, or everything after a palette change, so the browser
// converts and uploads only those parts.
void present() {
    Tab& s = tab();
    webdamage::Rect rects[webdamage::MAX_RECTS];
    int count = 1;
    if (s.wholeFrame || s.paletteChanged)
        rects[0] = webdamage::Rect{0, 0, FRAME_W, FRAME_H};
    else
        count = webdamage::changedRects(gFrame, s.shown, FRAME_W, FRAME_H, rects);
    for (int k = 0; k < count; ++k) {
        const webdamage::Rect& r = rects[k];
        for (int y = r.y; y < r.y + r.height; ++y) {
            const int row = y * FRAME_W;
            for (int i = row + r.x; i < row + r.x + r.width; ++i) s.pixels[i] = s.colours[gFrame[i]];
            std::memcpy(s.shown + row + r.x, gFrame + row + r.x, static_cast<std::size_t>(r.width));
        }
    }
    if (count > 0) host_present(s.pixels, rects, count);
    s.paletteChanged = false;
    s.wholeFrame = false;
    s.lastPresentMs = nowMs();
    s.everPresented = true;
}

bool changed() {
    Tab& s = tab();
    return s.paletteChanged || s.wholeFrame || std::memcmp(gFrame, s.shown, FRAME_BYTES) != 0;
}

double presentWhenDue() {
    Tab& s = tab();
    // A replay running ahead shows nothing until it gets there.
    if (!s.open || !replay::showing() || !changed()) return -1;
    const double now = nowMs();
    if (now < s.holdUntilMs) return s.holdUntilMs - now;
    const double wait = s.lastPresentMs + REFRESH_MS - now;
    if (s.everPresented && wait > 0) return wait;
    present();
    return -1;
}

}  // namespace webtab

namespace platform {

std::uint8_t* frame() { return gFrame; }

void holdPresentation(int ms) {
    webtab::Tab& s = webtab::tab();
    if (!replay::showing()) return;
    if (s.open && webtab::changed()) webtab::present();
    // A replay played faster holds for less, as its sleeps are shorter.
    s.holdUntilMs = webtab::nowMs() + static_cast<double>(replay::scaled(ms));
}

void setPaletteEntry(std::uint8_t index, std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    webtab::Tab& s = webtab::tab();
    if (!s.palette.set(index, red, green, blue)) return;
    const std::uint8_t* e = s.palette.entry(index);
    // Little-endian: the canvas reads the bytes R, G, B, A.
    s.colours[index] = 0xFF000000u | (std::uint32_t{palette::dacTo8(e[2])} << 16) |
                       (std::uint32_t{palette::dacTo8(e[1])} << 8) | palette::dacTo8(e[0]);
    s.paletteChanged = true;
}

}  // namespace platform

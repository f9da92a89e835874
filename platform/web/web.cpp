// The browser backend: the frame on a canvas, the keyboard, the speaker
// through Web Audio, the files in the browser's storage.
//
// The game runs on the page's one thread. Its blocking calls (sleeps, pauses)
// give the thread back to the browser through Asyncify, so the page stays
// alive; everything else happens inside platform calls, as in the window. The
// browser half lives in host.js, which this file reaches by Module.tarvolkHost.

#include "formats/palette.h"
#include "platform/backend.h"
#include "platform/common.h"
#include "platform/platform.h"
#include "platform/replay.h"
#include "platform/web/web_damage.h"
#include "platform/web/web_keys.h"
#include "platform/web/web_replay.h"

#include <emscripten.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int FRAME_W = SCREEN_W;
constexpr int FRAME_H = SCREEN_H;
constexpr int FRAME_BYTES = SCREEN_BYTES;

// Static storage: valid before any constructor runs.
alignas(16) std::uint8_t gFrame[FRAME_BYTES];

constexpr double REFRESH_MS = 1000.0 / 60.0;
// The browser stretches timers shorter than 4 ms to 4 ms once they nest: a
// run of short sleeps (the name entry's 1 ms polls, the farewell's 1000 of
// them) would last four times as long. What such sleeps overran is taken off
// the next ones, never more than this, and only while they follow one another
// closely. Longer sleeps (a tick's 30 ms) are left as the browser times them.
constexpr int SHORT_SLEEP_MS = 4;
constexpr double MAX_CREDIT_MS = 20.0;
constexpr double CREDIT_GAP_MS = 50.0;
// A sleep paid for by credit still gives the browser the thread this often.
constexpr double MAX_HOLD_MS = 12.0;

// The game's side of the browser tab: its screen, keys, pause and sleeps.
struct Tab {
    bool open = false;
    platform::detail::DacPalette palette;
    std::uint32_t colours[256]{};  // the same as canvas bytes R, G, B, A
    std::uint8_t shown[FRAME_BYTES]{};
    alignas(16) std::uint32_t pixels[FRAME_BYTES]{};
    bool paletteChanged = false;
    bool wholeFrame = true;
    double lastPresentMs = 0;
    double holdUntilMs = 0;  // nothing new is presented before then
    bool everPresented = false;

    platform::detail::KeyBuffer keys;
    bool pausedByKey = false;
    bool away = false;  // the tab hidden or the page without focus
    bool inFreeze = false;

    double credit = 0;
    double lastWakeMs = -1e9;
    double lastYieldMs = -1e9;

    char code[64]{};
    char key[64]{};

    Tab() {
        for (auto& c : colours) c = 0xFF000000u;
    }
};

Tab& tab() {
    static Tab* s = new Tab;  // never destroyed: usable during exit
    return *s;
}

double nowMs() { return emscripten_get_now(); }

// --- The browser half ------------------------------------------------------------

// clang-format off
EM_JS(void, host_present, (const void* pixels, const void* rects, int count), {
    Module.tarvolkHost.present(pixels, rects, count);
});
EM_ASYNC_JS(void, host_sleep, (double ms, double presentAfterMs, int askedMs), {
    await Module.tarvolkHost.sleep(ms, presentAfterMs, askedMs);
});
EM_ASYNC_JS(void, host_wait_event, (double ms, double presentAfterMs), {
    await Module.tarvolkHost.waitEvent(ms, presentAfterMs);
});
EM_JS(int, host_files_changed, (), {
    return Module.tarvolkHost.filesChanged() ? 1 : 0;
});
EM_ASYNC_JS(void, host_flush_files, (), {
    await Module.tarvolkHost.flushFiles();
});
EM_JS(void, host_tone, (int hz), { Module.tarvolkHost.tone(hz); });
EM_JS(void, host_silence, (), { Module.tarvolkHost.silence(); });
EM_JS(void, host_graphics, (int open), { Module.tarvolkHost.graphics(open !== 0); });
EM_JS(void, host_paused, (int on), { Module.tarvolkHost.paused(on !== 0); });
EM_JS(void, host_ending, (int status), { Module.tarvolkHost.ending(status); });
EM_JS(void, host_notice, (const char* text), { Module.tarvolkHost.notice(UTF8ToString(text)); });
EM_JS(void, host_status, (const char* text), { Module.tarvolkHost.status(UTF8ToString(text)); });
EM_JS(void, host_text_entry, (int on), { Module.tarvolkHost.textEntry(on !== 0); });
// clang-format on

// The page hears of the end before the program ends, and looks at the files
// once the clean-up (a save) has run.
[[maybe_unused]] const bool endingHooked = [] {
    platform::detail::setExitHook([](int status) { host_ending(status); });
    platform::detail::setTextEntryHook([](bool on) { host_text_entry(on ? 1 : 0); });
    return true;
}();

// --- Presentation -------------------------------------------------------------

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

// Presents when something changed and a refresh has passed since the last
// presentation. Returns the milliseconds until a change still waiting falls
// due, or -1.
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

// --- Files --------------------------------------------------------------------

// A save of the high-score table goes to the browser's storage before the game
// goes on, so closing the tab right after a name entry keeps it.
void flushSavedFiles() {
    if (host_files_changed()) host_flush_files();
}

// --- Pause and break ---------------------------------------------------------------

bool frozen() { return tab().pausedByKey || tab().away; }

// Holds the game inside this call while paused or away: the thread is the
// browser's until a key, the page's return or a break.
void freezeWhilePaused() {
    Tab& s = tab();
    if (!frozen() || s.inFreeze || platform::detail::servingBreak() || !s.open) return;
    s.inFreeze = true;
    host_paused(1);
    while (frozen()) {
        host_wait_event(-1, -1);
        platform::detail::serviceBreak();
    }
    host_paused(0);
    s.credit = 0;
    s.inFreeze = false;
}

// Gives the thread to the browser for ms milliseconds, presenting on the way
// when a change falls due.
void timedWait(int ms) {
    Tab& s = tab();
    const double start = nowMs();
    const double due = presentWhenDue();
    if (ms <= 0) return;
    const bool isShort = ms < SHORT_SLEEP_MS;
    if (!isShort || start - s.lastWakeMs > CREDIT_GAP_MS) s.credit = 0;
    if (isShort && s.credit >= ms && start - s.lastYieldMs < MAX_HOLD_MS) {
        s.credit -= ms;
        s.lastWakeMs = start;
        return;
    }
    const double want = isShort ? std::max(0.0, ms - s.credit) : ms;
    host_sleep(want, due, ms);
    const double woke = nowMs();
    if (isShort) s.credit = std::clamp(s.credit + (woke - start) - ms, 0.0, MAX_CREDIT_MS);
    s.lastWakeMs = s.lastYieldMs = woke;
}

}  // namespace

// --- Called by the browser half ------------------------------------------------------

extern "C" {

// Where the page writes a key event's code and key (UTF-8, 64 bytes each).
EMSCRIPTEN_KEEPALIVE char* tarvolk_web_key_code() { return tab().code; }
EMSCRIPTEN_KEEPALIVE char* tarvolk_web_key_name() { return tab().key; }

// One keydown. Returns bit 1 when the page should keep the key from the
// browser, bit 2 when it asks for full screen.
EMSCRIPTEN_KEEPALIVE int tarvolk_web_key(int flags) {
    Tab& s = tab();
    s.code[sizeof s.code - 1] = 0;
    s.key[sizeof s.key - 1] = 0;
    webkeys::KeyEvent e;
    e.code = s.code;
    e.key = s.key;
    e.ctrl = flags & webkeys::CTRL;
    e.alt = flags & webkeys::ALT;
    e.shift = flags & webkeys::SHIFT;
    e.meta = flags & webkeys::META;
    e.altGraph = flags & webkeys::ALT_GRAPH;
    e.repeat = flags & webkeys::REPEAT;
    const webkeys::KeyOut k = webkeys::translate(e);
    switch (k.kind) {
    case webkeys::KeyOut::Word:
        if (k.breakRequest) platform::detail::requestBreak();
        if (s.pausedByKey)
            s.pausedByKey = false;  // the key that ends a pause is dropped
        else
            s.keys.push(k.word);
        break;
    case webkeys::KeyOut::Pause: s.pausedByKey = true; break;
    case webkeys::KeyOut::Fullscreen:
    case webkeys::KeyOut::Nothing: break;
    }
    return (k.consumed ? 1 : 0) | (k.kind == webkeys::KeyOut::Fullscreen ? 2 : 0);
}

// The page's own pause while it asks something over the game: 1 pauses (0
// when the game is paused already or shows no screen), 0 goes on.
EMSCRIPTEN_KEEPALIVE int tarvolk_web_hold(int on) {
    Tab& s = tab();
    if (!on) {
        s.pausedByKey = false;
        return 0;
    }
    if (s.pausedByKey || !s.open) return 0;
    s.pausedByKey = true;
    return 1;
}

// The page's break button: Ctrl+Break.
EMSCRIPTEN_KEEPALIVE void tarvolk_web_break() {
    Tab& s = tab();
    platform::detail::requestBreak();
    s.pausedByKey = false;
    s.keys.push(0);
}

// The tab was hidden or shown, the page lost or won the focus. Back, the game
// stays paused until a key (which is dropped), so no one is thrown back into
// play unseen.
EMSCRIPTEN_KEEPALIVE void tarvolk_web_away(int away) {
    Tab& s = tab();
    if (s.away && !away && s.open) s.pausedByKey = true;
    s.away = away != 0;
}

// A presentation that fell due while the game sleeps; the milliseconds still
// left when the browser's timer came early, or -1.
EMSCRIPTEN_KEEPALIVE double tarvolk_web_present_due() { return presentWhenDue(); }

}  // extern "C"

namespace platform {

bool startupOption(const char*) { return false; }

void openGraphics() {
    detail::breakPoint();
    Tab& s = tab();
    if (s.open) return;
    s.open = true;
    s.everPresented = false;
    s.wholeFrame = true;
    host_graphics(1);
    present();
}

void closeGraphics() {
    detail::breakPoint();
    Tab& s = tab();
    if (!s.open) return;
    s.open = false;
    s.pausedByKey = false;
    s.wholeFrame = true;
    host_graphics(0);
}

std::uint8_t* frame() { return gFrame; }

void holdPresentation(int ms) {
    Tab& s = tab();
    if (!replay::showing()) return;
    if (s.open && changed()) present();
    // A replay played faster holds for less, as its sleeps are shorter.
    s.holdUntilMs = nowMs() + static_cast<double>(replay::scaled(ms));
}

void setPaletteEntry(std::uint8_t index, std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    Tab& s = tab();
    if (!s.palette.set(index, red, green, blue)) return;
    const std::uint8_t* e = s.palette.entry(index);
    // Little-endian: the canvas reads the bytes R, G, B, A.
    s.colours[index] = 0xFF000000u | (std::uint32_t{palette::dacTo8(e[2])} << 16) |
                       (std::uint32_t{palette::dacTo8(e[1])} << 8) | palette::dacTo8(e[0]);
    s.paletteChanged = true;
}

void tone(int hz) {
    if (hz <= 0)
        host_silence();
    else
        host_tone(hz);
}

void silence() { host_silence(); }

void notice(const char* text) {
    // Plain ASCII on the page as in the window; the rest as '?'.
    char line[256];
    std::size_t n = 0;
    for (const char* c = text; c && *c && n + 1 < sizeof line; ++c) {
        const auto byte = static_cast<unsigned char>(*c);
        line[n++] = byte >= ' ' && byte <= '~' ? static_cast<char>(byte) : '?';
    }
    line[n] = '\0';
    host_notice(line);
}

void showStatus(const char* text) {
    replay::statusShown(text);
    host_status(text);
}

}  // namespace platform

namespace platform::backend {

void enter() {
    detail::serviceBreak();
    flushSavedFiles();
    freezeWhilePaused();
    detail::serviceBreak();
}

bool keyWaiting() {
    webreplay::showTitle();
    presentWhenDue();
    return !tab().keys.empty();
}

KeyWord takeKey() { return tab().keys.pop(); }

void dropKeys() { tab().keys.clear(); }

bool waitForKey(int ms) {
    Tab& s = tab();
    double end = nowMs() + std::max(ms, 0);
    for (;;) {
        const double due = presentWhenDue();
        if (!s.keys.empty() || detail::breakPending()) break;
        const double left = end - nowMs();
        if (left <= 0) break;
        // The browser has the thread until a key (or the page's news) or the end.
        host_wait_event(left, due);
        if (frozen()) {
            const double t = nowMs();
            freezeWhilePaused();
            end += nowMs() - t;  // a pause stops the wait's clock
        }
    }
    return !s.keys.empty();
}

void sleep(int ms) { timedWait(ms); }

void pacedStep(int ms) { timedWait(ms); }

std::uint64_t clockMs() {
    static const double start = nowMs();
    return static_cast<std::uint64_t>(nowMs() - start);
}

}  // namespace platform::backend

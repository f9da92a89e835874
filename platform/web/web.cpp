// The browser backend: the frame on a canvas, the keyboard, the speaker
// through Web Audio, the files in the browser's storage.
//
// The game runs on the page's one thread. Its blocking calls (sleeps, pauses)
// give the thread back to the browser through Asyncify, so the page stays
// alive; everything else happens inside platform calls, as in the window. The
// browser half lives in host.js and the host_*.js after it, which these files
// reach by Module.tarvolkHost. This file holds the platform calls that only
// pass on to it; the screen is in web_present.cpp, the waits and the pause in
// web_wait.cpp, the page's calls in web_exports.cpp.

#include "platform/backend.h"
#include "platform/common.h"
#include "platform/platform.h"
#include "platform/replay.h"
#include "platform/web/web_replay.h"
#include "platform/web/web_tab.h"

#include <emscripten.h>

#include <cstddef>

namespace {

using webtab::Tab;
using webtab::tab;

// clang-format off
EM_JS(void, host_tone, (int hz), { Module.tarvolkHost.tone(hz); });
EM_JS(void, host_silence, (), { Module.tarvolkHost.silence(); });
EM_JS(void, host_graphics, (int open), { Module.tarvolkHost.graphics(open !== 0); });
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

}  // namespace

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
    webtab::present();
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

bool keyWaiting() {
    webreplay::showTitle();
    webtab::presentWhenDue();
    return !tab().keys.empty();
}

KeyWord takeKey() { return tab().keys.pop(); }

void dropKeys() { tab().keys.clear(); }

}  // namespace platform::backend

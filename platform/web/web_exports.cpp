// What the browser half calls (Module._tarvolk_web_*): the page's keys, its
// own pause and break, the tab hidden or back, a presentation fallen due.
// Alone because these are the backend's only ways in from the browser.

#include "platform/common.h"
#include "platform/web/web_keys.h"
#include "platform/web/web_tab.h"

#include <emscripten.h>

using webtab::Tab;
using webtab::tab;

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
EMSCRIPTEN_KEEPALIVE double tarvolk_web_present_due() { return webtab::presentWhenDue(); }

}  // extern "C"

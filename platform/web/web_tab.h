// The game's side of the browser tab: its screen, keys, pause and sleeps.
// Private to the web backend; one object, as the browser half is one, shared
// by the files that present, wait and take the page's calls.
#pragma once

#include "platform/common.h"

#include <emscripten.h>

#include <cstdint>

namespace webtab {

constexpr int FRAME_W = SCREEN_W;
constexpr int FRAME_H = SCREEN_H;
constexpr int FRAME_BYTES = SCREEN_BYTES;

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

inline Tab& tab() {
    static Tab* s = new Tab;  // never destroyed: usable during exit
    return *s;
}

inline double nowMs() { return emscripten_get_now(); }

// Presentation (web_present.cpp).
void present();
bool changed();
// Presents when something changed and a refresh has passed since the last
// presentation. Returns the milliseconds until a change still waiting falls
// due, or -1.
double presentWhenDue();

// Waits (web_wait.cpp).
bool frozen();
void freezeWhilePaused();

}  // namespace webtab

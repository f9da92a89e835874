// From browser keyboard events to BIOS key words: the scan code (PC set 1) of
// the physical key (KeyboardEvent.code) in the high byte, the character the
// user's layout makes of it (KeyboardEvent.key) in the low byte. Plain C++, so
// the native tests check it.
#pragma once

#include "platform/platform.h"

#include <cstdint>
#include <string_view>

namespace webkeys {

struct KeyEvent {
    std::string_view code;  // the physical key: "KeyA", "ArrowUp", "Numpad8" ...
    std::string_view key;   // UTF-8: "a", "A", "@", "ArrowUp", "Dead" ...
    bool ctrl = false;
    bool alt = false;
    bool shift = false;
    bool meta = false;
    bool altGraph = false;
    bool repeat = false;
};

struct KeyOut {
    enum Kind { Nothing, Word, Pause, Fullscreen };
    Kind kind = Nothing;
    platform::KeyWord word = 0;
    bool breakRequest = false;  // Ctrl+C, Ctrl+Break
    // The page keeps the key from the browser (scrolling, moving the focus,
    // going back); browser shortcuts with Ctrl, Alt or Meta stay the browser's.
    bool consumed = false;
};

// The set-1 make code of a physical key; 0 when the PC keyboard had none.
std::uint8_t setOneScanCode(std::string_view code);

KeyOut translate(const KeyEvent& e);

// Bits of the flags word the page passes with each event.
constexpr int CTRL = 1, ALT = 2, SHIFT = 4, META = 8, ALT_GRAPH = 16, REPEAT = 32;

}  // namespace webkeys

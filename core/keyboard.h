// Keyboard input over the BIOS-like buffer of the platform, with the one
// latched key that keeps the player moving.
#pragma once

#include <cstdint>

using KeyWord = std::uint16_t;

constexpr KeyWord KEY_ESC = 0x011B;
constexpr KeyWord KEY_ENTER = 0x1C0D;
constexpr KeyWord KEY_BACKSPACE = 0x0E08;
constexpr KeyWord KEY_SPACE = 0x3920;
constexpr KeyWord KEY_UP = 0x4800;
constexpr KeyWord KEY_LEFT = 0x4B00;
constexpr KeyWord KEY_RIGHT = 0x4D00;
constexpr KeyWord KEY_DOWN = 0x5000;

// Takes a waiting keystroke into the latch; returns the latch. Never waits.
KeyWord latchedKey();
// Takes a waiting keystroke and returns it, or 0; the latch is untouched.
KeyWord pollKey();
// Drops every waiting keystroke and clears the latch.
void flushKeys();
// Flushes, then waits for a key and leaves it latched.
KeyWord waitKey();
// Flushes, then waits at most limit milliseconds; 0 when no key came.
KeyWord waitKeyTimed(std::int16_t limit);

// For tests: the latch as it stands.
KeyWord lastKeyValue();

// PC set-1 make codes by USB HID usage (keyboard page). SDL's scan codes and
// the browser's physical key codes both follow that numbering, so the window
// and the browser share one table.
#pragma once

#include <cstdint>

namespace platform::detail {

// USB HID usages of the keys the backends name themselves.
namespace usb {
constexpr unsigned A = 0x04, Z = 0x1D, DIGIT_1 = 0x1E, DIGIT_0 = 0x27;
constexpr unsigned ENTER = 0x28, ESCAPE = 0x29, BACKSPACE = 0x2A, TAB = 0x2B, SPACE = 0x2C;
constexpr unsigned MINUS = 0x2D, EQUAL = 0x2E, BRACKET_LEFT = 0x2F, BRACKET_RIGHT = 0x30;
constexpr unsigned BACKSLASH = 0x31, NON_US_HASH = 0x32, SEMICOLON = 0x33, QUOTE = 0x34;
constexpr unsigned BACKQUOTE = 0x35, COMMA = 0x36, PERIOD = 0x37, SLASH = 0x38, CAPS_LOCK = 0x39;
constexpr unsigned F1 = 0x3A, F10 = 0x43, F11 = 0x44, F12 = 0x45;
constexpr unsigned PRINT_SCREEN = 0x46, SCROLL_LOCK = 0x47, PAUSE = 0x48, INSERT = 0x49;
constexpr unsigned HOME = 0x4A, PAGE_UP = 0x4B, DELETE = 0x4C, END = 0x4D, PAGE_DOWN = 0x4E;
constexpr unsigned RIGHT = 0x4F, LEFT = 0x50, DOWN = 0x51, UP = 0x52, NUM_LOCK = 0x53;
constexpr unsigned KP_DIVIDE = 0x54, KP_MULTIPLY = 0x55, KP_MINUS = 0x56, KP_PLUS = 0x57;
constexpr unsigned KP_ENTER = 0x58, KP_1 = 0x59, KP_0 = 0x62, KP_PERIOD = 0x63;
constexpr unsigned NON_US_BACKSLASH = 0x64, APPLICATION = 0x65;
constexpr unsigned INTERNATIONAL1 = 0x87, INTERNATIONAL3 = 0x89;
constexpr unsigned LEFT_CTRL = 0xE0, LEFT_SHIFT = 0xE1, LEFT_ALT = 0xE2, LEFT_GUI = 0xE3;
constexpr unsigned RIGHT_CTRL = 0xE4, RIGHT_SHIFT = 0xE5, RIGHT_ALT = 0xE6, RIGHT_GUI = 0xE7;
}  // namespace usb

// The set-1 make code of a key by its USB usage; 0 when the PC had no such key.
std::uint8_t setOneFromUsb(unsigned usage);

}  // namespace platform::detail

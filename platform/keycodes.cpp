/*
 * Builds, at compile time, a 256-entry table from USB keyboard usages to set-1 make codes, and
 * answers lookups from it. The table starts as all zeros and only known keys are filled in, so an
 * untouched entry already means "no such key". Since the result is a constant, a lookup needs no
 * set-up call and shares no changing state.
 */
#include "platform/keycodes.h"

#include <array>

namespace platform::detail {

namespace {

constexpr std::array<std::uint8_t, 256> makeSetOne() {
    std::array<std::uint8_t, 256> t{};
    constexpr std::uint8_t letters[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
                                          0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
    // Set 1 numbers keys by their place on the keyboard, not by the alphabet, so letters need a
    // list: usage 0x04 (A) gives 0x1E, 0x05 (B) gives 0x30.
    for (unsigned i = 0; i < 26; ++i) t[usb::A + i] = letters[i];
    // Both numberings run 1 to 9 and then 0, so i = 9 maps DIGIT_0 (0x27) to 0x0B.
    for (unsigned i = 0; i < 10; ++i) t[usb::DIGIT_1 + i] = static_cast<std::uint8_t>(0x02 + i);
    for (unsigned i = 0; i < 10; ++i) t[usb::F1 + i] = static_cast<std::uint8_t>(0x3B + i);
    t[usb::ENTER] = 0x1C;
    t[usb::ESCAPE] = 0x01;
    t[usb::BACKSPACE] = 0x0E;
    t[usb::TAB] = 0x0F;
    t[usb::SPACE] = 0x39;
    t[usb::MINUS] = 0x0C;
    t[usb::EQUAL] = 0x0D;
    t[usb::BRACKET_LEFT] = 0x1A;
    t[usb::BRACKET_RIGHT] = 0x1B;
    t[usb::BACKSLASH] = 0x2B;
    t[usb::NON_US_HASH] = 0x2B;
    t[usb::SEMICOLON] = 0x27;
    t[usb::QUOTE] = 0x28;
    t[usb::BACKQUOTE] = 0x29;
    t[usb::COMMA] = 0x33;
    t[usb::PERIOD] = 0x34;
    t[usb::SLASH] = 0x35;
    t[usb::CAPS_LOCK] = 0x3A;
    // Set apart because the loop above ends with F10 at 0x44 and these codes do not follow on from
    // it.
    t[usb::F11] = 0x57;
    t[usb::F12] = 0x58;
    t[usb::PRINT_SCREEN] = 0x37;
    t[usb::SCROLL_LOCK] = 0x46;
    // NUM_LOCK gets the same code below; with shared codes like this the table cannot be turned
    // round to find a usage.
    t[usb::PAUSE] = 0x45;
    t[usb::INSERT] = 0x52;
    t[usb::HOME] = 0x47;
    t[usb::PAGE_UP] = 0x49;
    t[usb::DELETE] = 0x53;
    t[usb::END] = 0x4F;
    t[usb::PAGE_DOWN] = 0x51;
    t[usb::RIGHT] = 0x4D;
    t[usb::LEFT] = 0x4B;
    t[usb::DOWN] = 0x50;
    t[usb::UP] = 0x48;
    t[usb::NUM_LOCK] = 0x45;
    t[usb::KP_DIVIDE] = 0x35;
    t[usb::KP_MULTIPLY] = 0x37;
    t[usb::KP_MINUS] = 0x4A;
    t[usb::KP_PLUS] = 0x4E;
    t[usb::KP_ENTER] = 0x1C;
    // Keypad 1 to 9 and 0 share the make codes of End, Down, ... Insert.
    constexpr std::uint8_t keypad[10] = {0x4F, 0x50, 0x51, 0x4B, 0x4C, 0x4D, 0x47, 0x48, 0x49, 0x52};
    for (unsigned i = 0; i < 10; ++i) t[usb::KP_1 + i] = keypad[i];
    t[usb::KP_PERIOD] = 0x53;
    t[usb::NON_US_BACKSLASH] = 0x56;
    t[usb::APPLICATION] = 0x5D;
    t[usb::INTERNATIONAL1] = 0x73;
    t[usb::INTERNATIONAL3] = 0x7D;
    t[usb::LEFT_CTRL] = 0x1D;
    t[usb::LEFT_SHIFT] = 0x2A;
    t[usb::LEFT_ALT] = 0x38;
    t[usb::LEFT_GUI] = 0x5B;
    t[usb::RIGHT_CTRL] = 0x1D;
    t[usb::RIGHT_SHIFT] = 0x36;
    t[usb::RIGHT_ALT] = 0x38;
    t[usb::RIGHT_GUI] = 0x5C;
    return t;
}

constexpr auto SET_ONE = makeSetOne();

}  // namespace

std::uint8_t setOneFromUsb(unsigned usage) { return usage < SET_ONE.size() ? SET_ONE[usage] : 0; }

}  // namespace platform::detail

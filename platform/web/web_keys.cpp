#include "platform/web/web_keys.h"

#include "platform/keycodes.h"

#include <array>

namespace webkeys {

namespace {

namespace usb = platform::detail::usb;

struct Named {
    std::string_view code;
    unsigned usage;
};

// Codes without a pattern; KeyA..KeyZ, Digit0..9, F1..F12 and Numpad0..9 are
// read from their names.
constexpr std::array<Named, 46> NAMED{{
    {"Enter", usb::ENTER},
    {"Escape", usb::ESCAPE},
    {"Backspace", usb::BACKSPACE},
    {"Tab", usb::TAB},
    {"Space", usb::SPACE},
    {"Minus", usb::MINUS},
    {"Equal", usb::EQUAL},
    {"BracketLeft", usb::BRACKET_LEFT},
    {"BracketRight", usb::BRACKET_RIGHT},
    {"Backslash", usb::BACKSLASH},
    {"Semicolon", usb::SEMICOLON},
    {"Quote", usb::QUOTE},
    {"Backquote", usb::BACKQUOTE},
    {"Comma", usb::COMMA},
    {"Period", usb::PERIOD},
    {"Slash", usb::SLASH},
    {"CapsLock", usb::CAPS_LOCK},
    {"PrintScreen", usb::PRINT_SCREEN},
    {"ScrollLock", usb::SCROLL_LOCK},
    {"Pause", usb::PAUSE},
    {"Insert", usb::INSERT},
    {"Home", usb::HOME},
    {"PageUp", usb::PAGE_UP},
    {"Delete", usb::DELETE},
    {"End", usb::END},
    {"PageDown", usb::PAGE_DOWN},
    {"ArrowRight", usb::RIGHT},
    {"ArrowLeft", usb::LEFT},
    {"ArrowDown", usb::DOWN},
    {"ArrowUp", usb::UP},
    {"NumLock", usb::NUM_LOCK},
    {"NumpadDivide", usb::KP_DIVIDE},
    {"NumpadMultiply", usb::KP_MULTIPLY},
    {"NumpadSubtract", usb::KP_MINUS},
    {"NumpadAdd", usb::KP_PLUS},
    {"NumpadEnter", usb::KP_ENTER},
    {"NumpadDecimal", usb::KP_PERIOD},
    {"IntlBackslash", usb::NON_US_BACKSLASH},
    {"ContextMenu", usb::APPLICATION},
    {"IntlRo", usb::INTERNATIONAL1},
    {"IntlYen", usb::INTERNATIONAL3},
    {"ControlLeft", usb::LEFT_CTRL},
    {"ShiftLeft", usb::LEFT_SHIFT},
    {"AltLeft", usb::LEFT_ALT},
    {"ControlRight", usb::RIGHT_CTRL},
    {"AltRight", usb::RIGHT_ALT},
}};

// A decimal number that is the whole of s, or -1.
int number(std::string_view s) {
    if (s.empty() || s.size() > 2) return -1;
    int n = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return -1;
        n = n * 10 + (c - '0');
    }
    return n;
}

unsigned usbUsage(std::string_view code) {
    auto tail = [&](std::string_view prefix) -> std::string_view {
        return code.substr(0, prefix.size()) == prefix ? code.substr(prefix.size()) : std::string_view{};
    };
    if (auto t = tail("Key"); t.size() == 1 && t[0] >= 'A' && t[0] <= 'Z')
        return usb::A + static_cast<unsigned>(t[0] - 'A');
    if (int n = number(tail("Digit")); n >= 0 && n <= 9) return n == 0 ? usb::DIGIT_0 : usb::DIGIT_1 + n - 1;
    if (int n = number(tail("Numpad")); n >= 0 && n <= 9) return n == 0 ? usb::KP_0 : usb::KP_1 + n - 1;
    if (int n = number(tail("F")); n >= 1 && n <= 12) return usb::F1 + static_cast<unsigned>(n - 1);
    for (const Named& k : NAMED)
        if (k.code == code) return k.usage;
    return 0;
}

bool isModifier(std::string_view code) {
    for (std::string_view m :
         {"ControlLeft", "ControlRight", "ShiftLeft", "ShiftRight", "AltLeft", "AltRight", "MetaLeft", "MetaRight",
          "CapsLock", "NumLock", "ScrollLock", "OSLeft", "OSRight", "Fn", "FnLock"})
        if (code == m) return true;
    return false;
}

// The one code point of a string that holds exactly one; -1 otherwise (named
// keys such as "ArrowUp" or "Dead", broken UTF-8).
long onlyCodePoint(std::string_view s) {
    if (s.empty()) return -1;
    auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    std::size_t extra = b(0) < 0x80 ? 0 : b(0) >= 0xF0 ? 3 : b(0) >= 0xE0 ? 2 : b(0) >= 0xC0 ? 1 : 9;
    if (extra == 9 || s.size() != extra + 1) return -1;
    long cp = extra == 0 ? b(0) : b(0) & (0x3F >> extra);
    for (std::size_t i = 1; i <= extra; ++i) {
        if ((b(i) & 0xC0) != 0x80) return -1;
        cp = (cp << 6) | (b(i) & 0x3F);
    }
    return cp;
}

}  // namespace

std::uint8_t setOneScanCode(std::string_view code) { return platform::detail::setOneFromUsb(usbUsage(code)); }

KeyOut translate(const KeyEvent& e) {
    KeyOut out;
    // Meta combinations belong to the browser and the system.
    if (e.meta || isModifier(e.code)) return out;
    // AltGr types characters; on some systems it also reports Ctrl and Alt.
    const bool ctrl = e.ctrl && !e.altGraph;
    const bool alt = e.alt && !e.altGraph;

    if (e.code == "Pause" || e.key == "Pause" || e.key == "Cancel") {
        if (ctrl) {
            out = {KeyOut::Word, 0x0000, true, true};
        } else if (!e.repeat) {
            out.kind = KeyOut::Pause;
            out.consumed = true;
        }
        return out;
    }
    if ((e.code == "Enter" || e.code == "NumpadEnter") && alt) {
        if (!e.repeat) out.kind = KeyOut::Fullscreen;
        out.consumed = true;
        return out;
    }
    if (e.code == "F11") {
        if (!e.repeat) out.kind = KeyOut::Fullscreen;
        out.consumed = true;
        return out;
    }
    // F12 stays the browser's (its developer tools); the page has a
    // screenshot button.
    if (e.code == "F12") return out;
    // A dead key types nothing of its own; what it composes comes with the next.
    if (e.key == "Dead") return out;

    const std::uint8_t scan = setOneScanCode(e.code);
    long character = 0;
    bool breakRequest = false;
    if (e.code == "Escape") {
        character = 0x1B;
    } else if (e.code == "Enter" || e.code == "NumpadEnter") {
        character = 0x0D;
    } else if (e.code == "Backspace") {
        character = 0x08;
    } else if (e.code == "Tab") {
        character = 0x09;
    } else if (e.code == "Space") {
        character = 0x20;
    } else {
        const long typed = onlyCodePoint(e.key);
        // The letter of the user's layout; a layout without Latin letters
        // keeps the letter printed on a US key.
        long letter = 0;
        if (typed >= 'a' && typed <= 'z')
            letter = typed;
        else if (typed >= 'A' && typed <= 'Z')
            letter = typed - 'A' + 'a';
        else if (e.code.size() == 4 && e.code.substr(0, 3) == "Key")
            letter = e.code[3] - 'A' + 'a';
        if (ctrl && !alt) {
            character = letter ? letter - 'a' + 1 : 0;
            breakRequest = character == 3;
        } else if (ctrl || alt) {
            character = 0;
        } else if (typed >= 0) {
            character = typed;  // outside ASCII: no keystroke, below
        } else {
            character = 0;  // arrows, function keys, Home ...
        }
    }
    // Outside ASCII, and keys the PC did not have, make no keystroke; 0000h
    // belongs to Ctrl+Break alone.
    if (character < 0 || character > 0x7F) return out;
    const auto word = static_cast<platform::KeyWord>((scan << 8) | character);
    if (word == 0) return out;
    out.kind = KeyOut::Word;
    out.word = word;
    out.breakRequest = breakRequest;
    // Function keys (F5 reloads) and Ctrl or Alt combinations stay the
    // browser's too, though the game gets their keystroke as on the desktop.
    const bool functionKey = e.code.size() >= 2 && e.code[0] == 'F' && number(e.code.substr(1)) > 0;
    out.consumed = breakRequest || (!ctrl && !alt && !functionKey);
    return out;
}

}  // namespace webkeys

#include "platform/sdl/sdl_keys.h"

#include "platform/keycodes.h"

#include <optional>

namespace sdl {

namespace {

// SDL's scan codes are the USB usages: the shared table reads them as they are.
namespace usb = platform::detail::usb;
static_assert(SDL_SCANCODE_A == usb::A && SDL_SCANCODE_0 == usb::DIGIT_0 && SDL_SCANCODE_F12 == usb::F12 &&
              SDL_SCANCODE_KP_0 == usb::KP_0 && SDL_SCANCODE_NONUSBACKSLASH == usb::NON_US_BACKSLASH &&
              SDL_SCANCODE_INTERNATIONAL3 == usb::INTERNATIONAL3 && SDL_SCANCODE_RGUI == usb::RIGHT_GUI);

// Keys that change the state of others and make no keystroke of their own.
bool isModifier(SDL_Scancode c) {
    switch (c) {
    case SDL_SCANCODE_LCTRL:
    case SDL_SCANCODE_RCTRL:
    case SDL_SCANCODE_LSHIFT:
    case SDL_SCANCODE_RSHIFT:
    case SDL_SCANCODE_LALT:
    case SDL_SCANCODE_RALT:
    case SDL_SCANCODE_LGUI:
    case SDL_SCANCODE_RGUI:
    case SDL_SCANCODE_CAPSLOCK:
    case SDL_SCANCODE_NUMLOCKCLEAR:
    case SDL_SCANCODE_SCROLLLOCK:
    case SDL_SCANCODE_MODE: return true;
    default: return false;
    }
}

// The character a keypad key types with Num Lock on (the operators always).
int keypadCharacter(SDL_Scancode c, bool numLock) {
    switch (c) {
    case SDL_SCANCODE_KP_DIVIDE: return '/';
    case SDL_SCANCODE_KP_MULTIPLY: return '*';
    case SDL_SCANCODE_KP_MINUS: return '-';
    case SDL_SCANCODE_KP_PLUS: return '+';
    default: break;
    }
    if (!numLock) return 0;
    if (c >= SDL_SCANCODE_KP_1 && c <= SDL_SCANCODE_KP_9) return '1' + (c - SDL_SCANCODE_KP_1);
    if (c == SDL_SCANCODE_KP_0) return '0';
    if (c == SDL_SCANCODE_KP_PERIOD) return '.';
    return 0;
}

bool isKeypad(SDL_Scancode c) {
    return (c >= SDL_SCANCODE_KP_DIVIDE && c <= SDL_SCANCODE_KP_PERIOD && c != SDL_SCANCODE_KP_ENTER);
}

// First code point of a UTF-8 string; -1 for an empty or broken one.
long firstCodePoint(const char* s) {
    auto b = [&](int i) { return static_cast<unsigned char>(s[i]); };
    if (b(0) == 0) return -1;
    if (b(0) < 0x80) return b(0);
    int extra = b(0) >= 0xF0 ? 3 : b(0) >= 0xE0 ? 2 : b(0) >= 0xC0 ? 1 : -1;
    if (extra < 0) return -1;
    long cp = b(0) & (0x3F >> extra);
    for (int i = 1; i <= extra; ++i) {
        if ((b(i) & 0xC0) != 0x80) return -1;
        cp = (cp << 6) | (b(i) & 0x3F);
    }
    return cp;
}

// Keys whose character no layout or modifier changes.
std::optional<int> fixedCharacter(SDL_Scancode code) {
    switch (code) {
    case SDL_SCANCODE_ESCAPE: return 0x1B;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER: return 0x0D;
    case SDL_SCANCODE_BACKSPACE: return 0x08;
    case SDL_SCANCODE_TAB: return 0x09;
    case SDL_SCANCODE_SPACE: return 0x20;
    default: return std::nullopt;
    }
}

// The letter of the user's layout, 0 for a key without one; a layout without
// Latin letters (sym outside a..z) keeps the letter printed on a US key.
int layoutLetter(SDL_Scancode code, SDL_Keycode sym) {
    if (sym >= 'a' && sym <= 'z') return static_cast<int>(sym);
    if (code >= SDL_SCANCODE_A && code <= SDL_SCANCODE_Z) return 'a' + (code - SDL_SCANCODE_A);
    return 0;
}

// Keys the window acts on itself instead of buffering: Pause (Ctrl: Break),
// Alt+Enter and F11 (full screen), F9 (sound), F12 (screenshot). Held, they
// act once.
bool windowKey(const SDL_Keysym& key, bool repeat, std::vector<KeyOut>& out) {
    const SDL_Scancode code = key.scancode;
    const bool ctrl = (key.mod & KMOD_CTRL) != 0;
    if (code == SDL_SCANCODE_PAUSE || key.sym == SDLK_PAUSE) {
        if (ctrl)
            out.push_back({KeyOut::Kind::CtrlBreak, 0, true});
        else if (!repeat)
            out.push_back({KeyOut::Kind::Pause, 0, false});
        return true;
    }
    const bool altEnter = (code == SDL_SCANCODE_RETURN || code == SDL_SCANCODE_KP_ENTER) && (key.mod & KMOD_ALT);
    if (altEnter || code == SDL_SCANCODE_F11) {
        if (!repeat) out.push_back({KeyOut::Kind::Fullscreen, 0, false});
        return true;
    }
    if (code == SDL_SCANCODE_F9) {
        if (!repeat) out.push_back({KeyOut::Kind::Mute, 0, false});
        return true;
    }
    if (code == SDL_SCANCODE_F12) {
        if (!repeat) out.push_back({KeyOut::Kind::Screenshot, 0, false});
        return true;
    }
    return false;
}

}  // namespace

std::uint8_t setOneScanCode(SDL_Scancode code) {
    if (code < 0) return 0;
    return platform::detail::setOneFromUsb(static_cast<unsigned>(code));
}

void KeyTranslator::setKeys(const settings::KeyMap& keys) {
    given_.fill(0);
    for (int k = 0; k < settings::GAME_KEYS; ++k)
        if (keys[k] != settings::DEFAULT_KEYS[k] && keys[k] < given_.size())
            given_[keys[k]] = settings::keyWord(static_cast<settings::GameKey>(k));
}

void KeyTranslator::emit(std::uint8_t scan, int character, bool breakRequest, std::vector<KeyOut>& out) {
    // Outside ASCII, and keys the PC did not have, make no keystroke.
    if (character < 0 || character > 0x7F) return;
    auto word = static_cast<platform::KeyWord>((scan << 8) | character);
    if (word == 0) return;  // 0000h belongs to Ctrl+Break alone
    out.push_back({KeyOut::Kind::Word, word, breakRequest});
}

void KeyTranslator::flush(std::vector<KeyOut>& out) {
    if (!pending_.active) return;
    Pending p = pending_;
    pending_ = Pending{};
    emit(p.scan, p.fallback, p.breakRequest, out);
}

KeyTranslator::Pending KeyTranslator::pendingFor(const SDL_Keysym& key) {
    const SDL_Scancode code = key.scancode;
    const SDL_Keycode sym = key.sym;
    const unsigned mod = key.mod;
    const bool ctrl = (mod & KMOD_CTRL) != 0;
    const bool leftAlt = (mod & KMOD_LALT) != 0;
    const bool altGr = (mod & (KMOD_RALT | KMOD_MODE)) != 0;

    Pending p;
    p.active = true;
    p.scan = setOneScanCode(code);
    if (const auto c = fixedCharacter(code)) {
        p.fallback = *c;
        return p;
    }
    if (ctrl && !leftAlt && !altGr) {
        const int letter = layoutLetter(code, sym);
        p.fallback = letter ? letter - 'a' + 1 : 0;  // the control character
        p.breakRequest = p.fallback == 3;
    } else if (ctrl || (leftAlt && !altGr)) {
        p.fallback = 0;
    } else if (isKeypad(code)) {
        p.fallback = keypadCharacter(code, (mod & KMOD_NUM) != 0);
        p.textDecides = p.fallback != 0;
    } else if (sym >= 0x20 && sym < 0x7F) {
        int c = static_cast<int>(sym);
        const bool upper = ((mod & KMOD_SHIFT) != 0) != ((mod & KMOD_CAPS) != 0);
        if (c >= 'a' && c <= 'z' && upper) c -= 'a' - 'A';
        p.fallback = c;
        p.textDecides = true;
    } else if (sym >= 0x80 && !(sym & SDLK_SCANCODE_MASK)) {
        p.fallback = NO_CHARACTER;  // unless text says otherwise
        p.textDecides = true;
    } else {
        p.fallback = 0;  // function keys, arrows, Home ...
    }
    return p;
}

void KeyTranslator::keyDown(const SDL_KeyboardEvent& key, std::vector<KeyOut>& out) {
    flush(out);
    if (windowKey(key.keysym, key.repeat != 0, out)) return;
    const SDL_Scancode code = key.keysym.scancode;
    if (code >= 0 && code < SDL_NUM_SCANCODES && given_[code]) {
        // Its text, if any follows, is swallowed with nothing waiting for it.
        out.push_back({KeyOut::Kind::Word, given_[code], false});
        return;
    }
    if (isModifier(code)) return;
    const Pending p = pendingFor(key.keysym);
    if (p.textDecides || key.keysym.scancode == SDL_SCANCODE_SPACE)
        pending_ = p;  // a text event may follow; Space's is swallowed
    else
        emit(p.scan, p.fallback, p.breakRequest, out);
}

void KeyTranslator::text(const char* utf8, std::vector<KeyOut>& out) {
    // Text with no key waiting for it (an input method, a compose sequence) is
    // dropped: it would be a keystroke without a key.
    if (!pending_.active) return;
    Pending p = pending_;
    pending_ = Pending{};
    if (!p.textDecides) {
        emit(p.scan, p.fallback, p.breakRequest, out);
        return;
    }
    long cp = firstCodePoint(utf8);
    if (cp < 0x20 || cp >= 0x7F) return;  // outside printable ASCII: not buffered
    emit(p.scan, static_cast<int>(cp), false, out);
}

}  // namespace sdl

// From SDL keyboard events to BIOS key words: the scan code (PC set 1) of the
// physical key in the high byte, the character of the user's layout in the low
// byte. A key with a character waits for its text event, which SDL sends right
// after the key event, so the layout (Shift, Caps Lock, AltGr) decides it.
#pragma once

#include "platform/platform.h"
#include "platform/settings.h"

#include <SDL.h>

#include <array>
#include <cstdint>
#include <vector>

namespace sdl {

// The PC set-1 make code of a physical key; 0 when the PC keyboard had none.
std::uint8_t setOneScanCode(SDL_Scancode code);

// What a key does: a keystroke for the buffer, or an action of the window's own.
struct KeyOut {
    enum class Kind { Word, Pause, CtrlBreak, Fullscreen, Screenshot, Mute };
    Kind kind;
    platform::KeyWord word;
    bool breakRequest;  // Ctrl+C, Ctrl+Break
};

class KeyTranslator {
public:
    void keyDown(const SDL_KeyboardEvent& key, std::vector<KeyOut>& out);
    void text(const char* utf8, std::vector<KeyOut>& out);
    // No text came for the waiting key: it takes its character from the key
    // code. Called when the event queue has been drained.
    void flush(std::vector<KeyOut>& out);
    void clear() { pending_ = Pending{}; }
    // The keys that give the game's keys: a key given one gives its key word
    // whatever the modifiers; the others type as ever.
    void setKeys(const settings::KeyMap& keys);

private:
    // A character outside ASCII: the key makes no keystroke.
    static constexpr int NO_CHARACTER = -1;
    struct Pending {
        bool active = false;
        std::uint8_t scan = 0;
        int fallback = 0;          // the character when no text decides it
        bool textDecides = false;  // else a text event is swallowed
        bool breakRequest = false;
    };
    // The keystroke a key makes before any text event is seen.
    static Pending pendingFor(const SDL_Keysym& key);
    void emit(std::uint8_t scan, int character, bool breakRequest, std::vector<KeyOut>& out);
    Pending pending_;
    std::array<platform::KeyWord, SDL_NUM_SCANCODES> given_{};  // 0: the key's own
};

}  // namespace sdl

// The names of keys and gamepad buttons in the settings. Keys are named by
// where they sit on a US keyboard, as the game's key words name the physical
// key; the window's own keys (Pause, F9, F11, F12) and the modifiers are left
// out, so that no setting can take them.
#include "platform/settings_names.h"

#include <string>

namespace settings {

namespace {

struct KeyEntry {
    const char* name;
    unsigned usage;
};

// USB usages: letters from 0x04, digits 1..9 then 0 from 0x1E, F1 from 0x3A.
constexpr KeyEntry NAMED_KEYS[] = {
    {"enter", 0x28},        {"return", 0x28},    {"esc", 0x29},       {"escape", 0x29},  {"backspace", 0x2A},
    {"tab", 0x2B},          {"space", 0x2C},     {"minus", 0x2D},     {"equals", 0x2E},  {"leftbracket", 0x2F},
    {"rightbracket", 0x30}, {"backslash", 0x31}, {"semicolon", 0x33}, {"quote", 0x34},   {"backquote", 0x35},
    {"comma", 0x36},        {"period", 0x37},    {"slash", 0x38},     {"f10", 0x43},     {"insert", 0x49},
    {"home", 0x4A},         {"pageup", 0x4B},    {"delete", 0x4C},    {"end", 0x4D},     {"pagedown", 0x4E},
    {"right", 0x4F},        {"left", 0x50},      {"down", 0x51},      {"up", 0x52},      {"kpdivide", 0x54},
    {"kpmultiply", 0x55},   {"kpminus", 0x56},   {"kpplus", 0x57},    {"kpenter", 0x58}, {"kpperiod", 0x63},
};

// SDL's game controller buttons, in its numbering.
constexpr const char* BUTTONS[] = {"a",
                                   "b",
                                   "x",
                                   "y",
                                   "back",
                                   "guide",
                                   "start",
                                   "leftstick",
                                   "rightstick",
                                   "leftshoulder",
                                   "rightshoulder",
                                   "dpup",
                                   "dpdown",
                                   "dpleft",
                                   "dpright"};

constexpr const char* GAME_KEY_NAMES[GAME_KEYS] = {"up", "down", "left", "right", "space", "enter", "esc"};

// Names made of a prefix and a number: f1..f8, kp0..kp9.
bool numbered(std::string_view name, std::string_view prefix, int& n) {
    if (name.size() != prefix.size() + 1 || name.substr(0, prefix.size()) != prefix) return false;
    const char c = name.back();
    if (c < '0' || c > '9') return false;
    n = c - '0';
    return true;
}

}  // namespace

const KeyMap DEFAULT_KEYS = {0x52, 0x51, 0x50, 0x4F, 0x2C, 0x28, 0x29};
const PadMap DEFAULT_PAD = {11, 12, 13, 14, 0, 6, 4};

const char* gameKeyName(GameKey key) { return GAME_KEY_NAMES[key]; }

std::optional<GameKey> gameKeyNamed(std::string_view name) {
    for (int k = 0; k < GAME_KEYS; ++k)
        if (name == GAME_KEY_NAMES[k]) return static_cast<GameKey>(k);
    return std::nullopt;
}

std::optional<unsigned> keyNamed(std::string_view name) {
    if (name.size() == 1 && name[0] >= 'a' && name[0] <= 'z') return 0x04u + static_cast<unsigned>(name[0] - 'a');
    if (name.size() == 1 && name[0] >= '1' && name[0] <= '9') return 0x1Eu + static_cast<unsigned>(name[0] - '1');
    if (name == "0") return 0x27u;
    int n = 0;
    if (numbered(name, "f", n) && n >= 1 && n <= 8) return 0x3Au + static_cast<unsigned>(n - 1);
    if (numbered(name, "kp", n)) return n == 0 ? 0x62u : 0x59u + static_cast<unsigned>(n - 1);
    for (const KeyEntry& k : NAMED_KEYS)
        if (name == k.name) return k.usage;
    return std::nullopt;
}

std::optional<int> buttonNamed(std::string_view name) {
    for (int b = 0; b < static_cast<int>(std::size(BUTTONS)); ++b)
        if (name == BUTTONS[b]) return b;
    return std::nullopt;
}

std::string keyName(unsigned usage) {
    if (usage >= 0x04 && usage <= 0x1D) return std::string(1, static_cast<char>('a' + (usage - 0x04)));
    if (usage >= 0x1E && usage <= 0x27)
        return std::string(1, usage == 0x27 ? '0' : static_cast<char>('1' + (usage - 0x1E)));
    static const char* const fkeys[] = {"f1", "f2", "f3", "f4", "f5", "f6", "f7", "f8"};
    if (usage >= 0x3A && usage <= 0x41) return fkeys[usage - 0x3A];
    static const char* const kp[] = {"kp1", "kp2", "kp3", "kp4", "kp5", "kp6", "kp7", "kp8", "kp9", "kp0"};
    if (usage >= 0x59 && usage <= 0x62) return kp[usage - 0x59];
    for (const KeyEntry& k : NAMED_KEYS)
        if (usage == k.usage) return k.name;
    return "?";
}

const char* buttonName(int button) {
    return button >= 0 && button < static_cast<int>(std::size(BUTTONS)) ? BUTTONS[button] : "?";
}

}  // namespace settings

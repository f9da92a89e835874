/*
 * Turns a written key name into a 16-bit key word, scan code in the high byte and character in the
 * low. keyWordOf tries the name table first, then a single character with the scan code from
 * scanCodeOf, then hexadecimal digits checked by allHex.
 */
#include "core/key_names.h"

#include "core/keyboard.h"

#include <cctype>
#include <cstdint>
#include <cstdlib>

namespace {

struct Named {
    const char* name;
    KeyWord word;
};

constexpr Named NAMED_KEYS[] = {
    {"Up", KEY_UP},       {"Down", KEY_DOWN}, {"Left", KEY_LEFT},   {"Right", KEY_RIGHT},
    {"Space", KEY_SPACE}, {"Esc", KEY_ESC},   {"Enter", KEY_ENTER}, {"Backspace", KEY_BACKSPACE},
    {"Tab", 0x0F09},      {"Break", 0x0000},  {"Pause", 0x4500},    {"F12", 0x8600},
};

// Set-1 scan codes of the US layout, so named characters look typed.
std::uint16_t scanCodeOf(char c) {
    // Entry i of a string here pairs with entry i of the same row in shifted, so both must be
    // equally long.
    static const char* const rows[] = {
        "1234567890-=",
        "qwertyuiop[]",
        "asdfghjkl;'`",
        "zxcvbnm,./",
    };
    static const std::uint8_t starts[] = {0x02, 0x10, 0x1E, 0x2C};
    static const char* const shifted[] = {
        "!@#$%^&*()_+",
        "QWERTYUIOP{}",
        "ASDFGHJKL:\"~",
        "ZXCVBNM<>?",
    };
    if (c == ' ') return 0x39;
    if (c == '\\' || c == '|') return 0x2B;
    for (int r = 0; r < 4; ++r)
        for (int i = 0; rows[r][i]; ++i)
            if (rows[r][i] == c || shifted[r][i] == c) return static_cast<std::uint16_t>(starts[r] + i);
    return 0;
}

bool allHex(const std::string& s) {
    // Four digits at most keep the number within a 16-bit key word.
    if (s.empty() || s.size() > 4) return false;
    for (char c : s)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

}  // namespace

long keyWordOf(const std::string& name) {
    for (const Named& k : NAMED_KEYS)
        if (name == k.name) return k.word;
    // "A" stands at index 0 of the third row: scan code 0x1E, key word 0x1E41.
    if (name.size() == 1 && name[0] >= 0x21 && name[0] <= 0x7E)
        return static_cast<long>(scanCodeOf(name[0])) << 8 | static_cast<unsigned char>(name[0]);
    if (name.size() > 2 && name[0] == '0' && (name[1] == 'x' || name[1] == 'X') && allHex(name.substr(2)))
        return std::strtol(name.c_str() + 2, nullptr, 16);
    // Not 0, which is the word of Break.
    return -1;
}

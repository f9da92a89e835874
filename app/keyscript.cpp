#include "app/keyscript.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace {

struct Named {
    const char* name;
    std::uint16_t word;
};

constexpr Named NAMED_KEYS[] = {
    {"Up", 0x4800},    {"Down", 0x5000},      {"Left", 0x4B00}, {"Right", 0x4D00},
    {"Space", 0x3920}, {"Esc", 0x011B},       {"Enter", 0x1C0D}, {"Backspace", 0x0E08},
    {"Tab", 0x0F09},   {"Break", 0x0000},     {"Pause", 0x4500}, {"F12", 0x8600},
};

// Set-1 scan codes of the US layout, so scripted characters look typed.
std::uint16_t scanCodeOf(char c) {
    static const char* const rows[] = {
        "1234567890-=", "qwertyuiop[]", "asdfghjkl;'`", "zxcvbnm,./",
    };
    static const std::uint8_t starts[] = {0x02, 0x10, 0x1E, 0x2C};
    static const char* const shifted[] = {
        "!@#$%^&*()_+", "QWERTYUIOP{}", "ASDFGHJKL:\"~", "ZXCVBNM<>?",
    };
    if (c == ' ') return 0x39;
    if (c == '\\' || c == '|') return 0x2B;
    for (int r = 0; r < 4; ++r)
        for (int i = 0; rows[r][i]; ++i)
            if (rows[r][i] == c || shifted[r][i] == c) return static_cast<std::uint16_t>(starts[r] + i);
    return 0;
}

// A piece of a bad line as a message shows it: non-printing bytes escaped and
// cut to a readable length.
std::string shown(const std::string& text) {
    constexpr std::size_t MAX = 40;
    std::string out;
    for (std::size_t i = 0; i < text.size() && i < MAX; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c < 0x7F && c != '\\' && c != '"') {
            out += static_cast<char>(c);
        } else {
            char esc[8];
            std::snprintf(esc, sizeof esc, "\\x%02X", c);
            out += esc;
        }
    }
    if (text.size() > MAX) out += "...";
    return out;
}

bool allHex(const std::string& s) {
    if (s.empty() || s.size() > 4) return false;
    for (char c : s)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

}  // namespace

long keyWordOf(const std::string& name) {
    for (const Named& k : NAMED_KEYS)
        if (name == k.name) return k.word;
    if (name.size() == 1 && name[0] >= 0x21 && name[0] <= 0x7E)
        return static_cast<long>(scanCodeOf(name[0])) << 8 | static_cast<unsigned char>(name[0]);
    if (name.size() > 2 && name[0] == '0' && (name[1] == 'x' || name[1] == 'X') && allHex(name.substr(2)))
        return std::strtol(name.c_str() + 2, nullptr, 16);
    return -1;
}

KeyScript parseKeyScript(std::istream& in) {
    KeyScript script;
    std::string line;
    std::uint64_t last = 0;
    std::uint64_t number = 0;
    auto fail = [&](const std::string& why) {
        script.error = why;
        script.errorLine = number;
        script.keys.clear();
        return script;
    };
    while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == '#') continue;
        std::size_t end = line.find_first_of(" \t", start);
        if (end == std::string::npos) return fail("expected \"MS KEY\"");
        const std::string ms = line.substr(start, end - start);
        for (char c : ms)
            if (!std::isdigit(static_cast<unsigned char>(c))) return fail("bad time \"" + shown(ms) + "\"");
        if (ms.size() > 12) return fail("time out of range");
        std::size_t keyStart = line.find_first_not_of(" \t", end);
        if (keyStart == std::string::npos) return fail("missing key");
        std::size_t keyEnd = line.find_last_not_of(" \t");
        std::string key = line.substr(keyStart, keyEnd - keyStart + 1);
        // A lone space key is written "Space"; trailing blanks are not keys.
        const std::uint64_t t = std::strtoull(ms.c_str(), nullptr, 10);
        if (t < last) return fail("time goes back");
        const long word = keyWordOf(key);
        if (word < 0) return fail("unknown key \"" + shown(key) + "\"");
        script.keys.push_back({t, static_cast<std::uint16_t>(word), key == "Break"});
        last = t;
    }
    return script;
}

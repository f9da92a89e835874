/*
 * Reads a key script into a list of timed keystrokes, and makes text from a file fit to print in a
 * message. A line is taken apart in a fixed order: line ending, blanks, time, key; the first line
 * that fails ends the reading. The caller then gets an error and an empty list, not the keys read
 * so far.
 */
#include "app/keyscript.h"

#include "core/key_names.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <sstream>

std::string shownInMessage(const std::string& text) {
    constexpr std::size_t MAX = 40;
    std::string out;
    for (std::size_t i = 0; i < text.size() && i < MAX; ++i) {
        // Without the cast a byte such as 0xE9 could be negative, and %02X would print FFFFFFE9
        // for it.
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
        // Skipped lines count too, so errorLine is the line's place in the file.
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == '#') continue;
        std::size_t end = line.find_first_of(" \t", start);
        if (end == std::string::npos) return fail("expected \"MS KEY\"");
        const std::string ms = line.substr(start, end - start);
        for (char c : ms)
            if (!std::isdigit(static_cast<unsigned char>(c))) return fail("bad time \"" + shownInMessage(ms) + "\"");
        // Twelve digits, leading zeros included, reach 999999999999 at most, so strtoull below
        // cannot overflow.
        if (ms.size() > 12) return fail("time out of range");
        std::size_t keyStart = line.find_first_not_of(" \t", end);
        if (keyStart == std::string::npos) return fail("missing key");
        std::size_t keyEnd = line.find_last_not_of(" \t");
        std::string key = line.substr(keyStart, keyEnd - keyStart + 1);
        // A lone space key is written "Space"; trailing blanks are not keys.
        const std::uint64_t t = std::strtoull(ms.c_str(), nullptr, 10);
        // Equal times pass: after 500, another 500 is kept and 499 is refused.
        if (t < last) return fail("time goes back");
        const long word = keyWordOf(key);
        if (word < 0) return fail("unknown key \"" + shownInMessage(key) + "\"");
        script.keys.push_back({t, static_cast<std::uint16_t>(word), key == "Break"});
        last = t;
    }
    return script;
}

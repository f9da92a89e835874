// The simulator's key scripts: one keystroke a line, "MS KEY".
#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

struct ScriptedKey {
    std::uint64_t ms;
    std::uint16_t word;
    bool isBreak;  // Break raises a break request besides its 0000h keystroke
};

struct KeyScript {
    std::vector<ScriptedKey> keys;
    std::string error;  // empty when the whole script was read
    std::uint64_t errorLine = 0;
};

// Text from a file as a message shows it: non-printing bytes escaped and cut
// to a readable length.
std::string shownInMessage(const std::string& text);

// KEY: a key name as keyWordOf reads it (core/key_names.h). Blank lines and
// lines starting with # are skipped; times must not decrease.
KeyScript parseKeyScript(std::istream& in);

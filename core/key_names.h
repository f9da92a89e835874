// Keys by name, as key scripts write them and the automatic player types.
#pragma once

#include <string>

// The key word of a key name, or -1. Names: Up Down Left Right Space Esc
// Enter Backspace Tab Break Pause F12, one printable ASCII character (with
// its US-layout scan code), or a key word 0xHHHH.
long keyWordOf(const std::string& name);

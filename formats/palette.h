// The VGA palette's six-bit components as eight-bit colours.
#pragma once

#include <cstdint>

namespace palette {

// (v << 2) | (v >> 4): 0 stays 0 and 63 becomes 255.
constexpr std::uint8_t dacTo8(std::uint8_t v) { return static_cast<std::uint8_t>((v << 2) | (v >> 4)); }

}  // namespace palette

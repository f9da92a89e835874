// Whether bytes in memory make a pictures file the game can play, by the
// checks of `tarvolk-pics info`: whole pictures, at least one, each with role
// colours the game's drawing stands out in. The web page checks a player's
// file with it before keeping it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace pics {

// The first thing wrong, in a player's words; empty when the file is fine.
std::string pictureFileProblem(const std::uint8_t* bytes, std::size_t size);

}  // namespace pics

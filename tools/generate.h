// The default picture set.
#pragma once

#include "tools/colour.h"

#include <cstdint>
#include <string>
#include <vector>

namespace pics::gen {

// A rendered picture before quantising, with the covers it was designed for
// and, where it shows pieces of the game, those pixels in the game's own role
// colours: per pixel 0..6, or NO_ROLE.
constexpr std::int8_t NO_ROLE = -1;
struct Art {
    std::vector<Rgb> image;
    std::vector<Rgb> covers;
    std::vector<std::int8_t> roles = {};  // empty when there are none
};

Art titleScreen();
Art helpScreen();
Art scoresScreen();

// The level pictures, in level order.
std::size_t levelArtCount();
Art levelArt(std::size_t i);

}  // namespace pics::gen

namespace pics {

// A picture of the default set: quantised, its role colours chosen and the
// game's pieces drawn in them.
void makePicture(const gen::Art& art, RawPicture& out);

// All pictures of the default set, quantised and with their role colours.
std::vector<RawPicture> defaultSet();

}  // namespace pics

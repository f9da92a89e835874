// The default picture set.
#pragma once

#include "tools/colour.h"

#include <string>
#include <vector>

namespace pics::gen {

// A rendered picture before quantising, with the covers it was designed for.
struct Art {
    std::vector<Rgb> image;
    std::vector<Rgb> covers;
};

Art titleScreen();
Art helpScreen();
Art scoresScreen();

// The level pictures, in level order.
std::size_t levelArtCount();
Art levelArt(std::size_t i);

}  // namespace pics::gen

namespace pics {

// All pictures of the default set, quantised and with their role colours.
std::vector<RawPicture> defaultSet();

}  // namespace pics

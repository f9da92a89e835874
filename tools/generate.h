// The default picture set.
#pragma once

#include "tools/colour.h"

#include <cstdint>
#include <string>
#include <vector>

namespace pics::gen {

// A rendered picture before quantising and, where it shows pieces of the
// game, those pixels in the game's own role colours: per pixel 0..6, or NO_ROLE.
constexpr std::int8_t NO_ROLE = -1;
struct Art {
    std::vector<Rgb> image;
    std::vector<std::int8_t> roles = {};  // empty when there are none
};

Art titleScreen();
Art helpScreen();
Art scoresScreen();

// A level picture drawn in a file of its own.
Art balloons();

// The level pictures, in level order.
std::size_t levelArtCount();
Art levelArt(std::size_t i);

}  // namespace pics::gen

namespace pics {

// A picture of the default set: quantised, its role colours chosen and the
// game's pieces drawn in them; order is its place in the file.
void makePicture(const gen::Art& art, std::size_t order, RawPicture& out);
// The pieces alone drawn in their role colours over a quantised picture.
void paintRoles(const std::vector<std::int8_t>& roles, RawPicture& out);

// The title, help and high-score screens come first in a pictures file.
constexpr std::size_t SCREEN_PICTURES = 3;
// Screen i (0: title, 1: help, 2: high scores) of the default set, as a
// pictures file of a player's own images keeps it.
void makeScreenPicture(std::size_t i, RawPicture& out);

// The help screen's pieces take the role colours of the first level, so a
// player meets them there as the help showed them; unless the help's own
// drawing is too like them.
void showFirstLevelsColoursInHelp(std::vector<RawPicture>& set);

// How many pictures before one its cover is told apart from.
constexpr std::size_t COVERS_REMEMBERED = 3;
// The last few covers before picture i, which its own should not look like.
std::vector<Rgb> coversBefore(const std::vector<RawPicture>& set, std::size_t i);

// All pictures of the default set, quantised and with their role colours.
std::vector<RawPicture> defaultSet();

}  // namespace pics

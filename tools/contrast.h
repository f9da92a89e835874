// How well the game's pieces read against a level picture and its cover:
// CIE Lab colour differences (delta E 1976) on the screen's sRGB colours.
#pragma once

#include "tools/colour.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace pics {

struct Lab {
    double l = 0, a = 0, b = 0;
};

// A six-bit DAC colour as CIE L*a*b* under D65.
Lab toLab(Rgb c);
double deltaE(Rgb a, Rgb b);
double deltaE(Lab a, Lab b);
// The DAC colour nearest to a Lab colour; false when it lies outside the screen's gamut.
bool fromLab(Lab c, Rgb& out);

// A piece reads where it differs by at least this much from what is behind it:
// about a fifth of the way from black to white, plain at a glance on a small
// moving sprite.
constexpr double MIN_CONTRAST = 20.0;
// Against a picture the figure is the difference that all but this share of
// its pixels reach, so a piece may fade only over small patches.
constexpr double PICTURE_SPARE_SHARE = 0.05;

// A picture's colours with their pixel counts, to measure many colours against.
class Backdrop {
public:
    explicit Backdrop(const RawPicture& p);
    // The difference between c and the picture's pixels that all but
    // PICTURE_SPARE_SHARE of them reach.
    double contrast(Lab c) const;

private:
    std::vector<std::pair<Lab, std::uint32_t>> colours_;
};

double pictureContrast(const RawPicture& p, Rgb c);

// One figure: a piece against what it is drawn on.
struct PieceContrast {
    const char* piece;    // "player", "trail", "sea ball", "land ball"
    const char* against;  // "cover" or "picture"
    int colour;           // the palette entry the piece is drawn in
    double value;
};

// The figures of a level picture: the player on the cover and on the picture,
// the trail and the sea balls' rings on the cover, the land balls' rings on
// the picture.
std::vector<PieceContrast> measureContrast(const RawPicture& p);

// One line per figure below MIN_CONTRAST; empty when every piece reads.
std::vector<std::string> checkContrast(const RawPicture& p);

}  // namespace pics

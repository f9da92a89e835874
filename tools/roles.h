// The candidates for the role colours and how they are picked: a calm cover
// whose hue turns from picture to picture, then the pieces that contrast most
// with both the cover and the picture.
#pragma once

#include "tools/contrast.h"

#include <cstddef>
#include <functional>
#include <vector>

namespace pics::roles {

struct Choice {
    Rgb cover, light, ring, player;
};

// What the chooser is told about the picture besides its colours.
struct Rules {
    // The share of the picture that looks like a cover colour, and how much
    // of it a cover may look like.
    std::function<double(Rgb)> coverShare;
    double keptShare;
    // Whether a piece's colour stands out from the picture, and whether two
    // role colours are far enough apart; followed while some candidates can.
    std::function<bool(Rgb piece)> standsOut;
    std::function<bool(Rgb, Rgb)> apart;
};

// The candidates for one picture with their costly measures taken.
class Options {
public:
    Options(const Backdrop& picture, const Rules& rules);

    // Among calm covers the picture has little of and unlike those in avoid,
    // those nearest in hue, lightness and strength to what this place in the
    // file calls for are tried; each with the light colour, the ball rings'
    // strong colour and the player's bright one that contrast most with it,
    // the picture and each other. The cover nearest the call whose pieces
    // read comfortably wins.
    Choice choose(std::size_t order, const std::vector<Rgb>& avoid) const;

    struct Calm {
        Rgb rgb;
        double l, c, h;  // lightness, chroma, hue in degrees
        double share;    // of the picture that looks like it
    };
    struct Piece {
        Rgb rgb;
        Lab lab;
        double onPicture;
        bool standsOut;
        double score = 0;
    };

private:
    std::function<bool(Rgb, Rgb)> apart_;
    double keptShare_;
    std::vector<Calm> calm_;
    std::vector<Piece> rings_, players_;
};

}  // namespace pics::roles

// Colours for the picture tool: the role colours 0..6 of a palette, how far
// apart two colours look, and the quantiser behind the default set.
#pragma once

#include "tools/picfile.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace pics {

// A colour on the DAC's scale, 0..63 per component.
struct Rgb {
    double r = 0, g = 0, b = 0;
};

// Perceptually weighted distance; grey steps count as plain Euclidean.
double colourDistance(Rgb a, Rgb b);
double luma(Rgb c);
Rgb paletteEntry(const RawPicture& p, int index);

namespace roles {
class Options;
}

// The candidates for a picture's role colours with their costly measures
// taken, so that pictures can be measured side by side and chosen in turn.
std::shared_ptr<const roles::Options> roleOptions(const RawPicture& p);

// Sets entries 0..6 so the game's own drawing stands out against the picture
// and the cover. order, the picture's place in its file, turns the cover's hue
// round the colour wheel from picture to picture; avoid holds the covers of
// the pictures just before, which this one's should not look like.
void setRoles(RawPicture& p, const roles::Options& options, std::size_t order, const std::vector<Rgb>& avoid);
void chooseRoles(RawPicture& p, std::size_t order, const std::vector<Rgb>& avoid = {});

// What is wrong with entries 0..6 of this picture; empty when all is well.
std::vector<std::string> checkRoles(const RawPicture& p);

// Share of the picture's pixels whose colour lies within radius of c.
double nearShare(const RawPicture& p, Rgb c, double radius);

// Quantises a 320x200 RGB image into entries 7..255 with error diffusion.
void quantise(const std::vector<Rgb>& image, RawPicture& out);

}  // namespace pics

// What a pictures file of a player's own images takes from the default set,
// and how its pictures are told apart; apart from the default set itself, so
// that the web page's packer does without the level pictures' drawing.
#include "tools/generate.h"

#include <algorithm>

namespace pics {

namespace {
constexpr std::size_t HELP = 1, FIRST_LEVEL = SCREEN_PICTURES;
constexpr int ROLE_COLOURS = 7;
}  // namespace

void paintRoles(const std::vector<std::int8_t>& roles, RawPicture& out) {
    for (std::size_t i = 0; i < roles.size() && i < out.pixels.size(); ++i)
        if (roles[i] != gen::NO_ROLE) out.pixels[i] = static_cast<std::uint8_t>(roles[i]);
}

void makePicture(const gen::Art& art, std::size_t order, RawPicture& out) {
    quantise(art.image, out);
    chooseRoles(out, order);
    paintRoles(art.roles, out);
}

void makeScreenPicture(std::size_t i, RawPicture& out) {
    makePicture(i == 0 ? gen::titleScreen() : i == 1 ? gen::helpScreen() : gen::scoresScreen(), i, out);
}

void showFirstLevelsColoursInHelp(std::vector<RawPicture>& set) {
    if (set.size() <= FIRST_LEVEL) return;
    RawPicture help = set[HELP];
    std::copy_n(set[FIRST_LEVEL].palette.begin(), 3 * ROLE_COLOURS, help.palette.begin());
    // A player's own first level may bring colours the help's text is full of.
    if (checkRoles(help).empty()) set[HELP] = help;
}

std::vector<Rgb> coversBefore(const std::vector<RawPicture>& set, std::size_t i) {
    std::vector<Rgb> covers;
    for (std::size_t k = i > COVERS_REMEMBERED ? i - COVERS_REMEMBERED : 0; k < i; ++k)
        covers.push_back(paletteEntry(set[k], 3));
    return covers;
}

}  // namespace pics

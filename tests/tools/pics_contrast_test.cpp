// tarvolk-pics measures how well the game's pieces read on each level picture
// and chooses the colours that read best.
#include "pics_tool.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using picstool::Pic;
using picstool::PicsToolTest;
using picstool::q;
using picstool::readPics;
using picstool::runTool;
using picstool::ToolRun;
using picstool::writePics;
using picstool::writeRgbPng;

// info's figures for each level picture: player on cover and on picture,
// trail, sea ball, land ball.
std::map<int, std::array<int, 5>> contrastFigures(const std::string& output) {
    // Keyed by picture number, so the caller can tell which levels were reported. Lines of any
    // other form add nothing.
    std::map<int, std::array<int, 5>> figures;
    std::size_t at = 0;
    // Only lines ended by a newline are looked at; text after the last newline is dropped.
    for (std::size_t end; (end = output.find('\n', at)) != std::string::npos; at = end + 1) {
        const std::string line = output.substr(at, end - at);
        int picture;
        std::array<int, 5> f;
        // Six conversions mean that the picture number and all five figures were read; a line that
        // breaks off earlier gives fewer and is skipped. A space in the format matches any run of
        // blanks, so a padded "picture  3" is read as well.
        if (std::sscanf(line.c_str(),
                        "picture %d: contrast: player %d on cover, %d on picture; trail %d; sea ball %d; land ball %d",
                        &picture, &f[0], &f[1], &f[2], &f[3], &f[4]) == 6)
            figures[picture] = f;
    }
    return figures;
}

TEST_F(PicsToolTest, EveryPieceReadsOnEveryDefaultLevel) {
    const ToolRun info = runTool(std::string("info '") + TARVOLK_PICTURES + "'");
    EXPECT_EQ(info.status, 0) << info.output;
    EXPECT_EQ(info.output.find("hardly shows"), std::string::npos) << info.output;
    const auto figures = contrastFigures(info.output);
    const std::size_t pictures = readPics(TARVOLK_PICTURES).size();
    // The first three pictures are screens, not levels, and get no figures. This has to be an
    // ASSERT: with no figures parsed, the loop below would pass without checking anything.
    ASSERT_EQ(figures.size(), pictures - 3) << info.output;
    for (const auto& [picture, f] : figures)
        for (int value : f) EXPECT_GE(value, 20) << "picture " << picture;
}

// A level picture of two flat halves whose role colours all read; each case
// plants one piece that hardly shows, which only the contrast check notices.
TEST_F(PicsToolTest, InfoFlagsAPieceThatHardlyShows) {
    using Colour = std::array<int, 3>;
    struct Case {
        const char* name;
        int entry;  // palette entry changed
        Colour colour;
        const char* says;  // empty: all is well
    };
    const Case cases[] = {
        {"as designed", 0, {0, 0, 0}, ""},
        {"navy ring on a navy picture", 4, {0, 0, 63}, "the land ball (colour 4) hardly shows on the picture"},
        {"violet ring on a rose cover", 4, {44, 22, 52}, "the sea ball (colour 4) hardly shows on the cover"},
        {"yellow player on a pale yellow picture",
         8,
         {63, 63, 40},
         "the player (colour 5) hardly shows on the picture"},
        {"yellow player on a light cover", 3, {52, 52, 40}, "the player (colour 5) hardly shows on the cover"},
        {"white trail on a light grey cover", 3, {52, 52, 48}, "the trail (colour 1) hardly shows on the cover"},
    };
    // Components are six-bit, 0 to 63. Entries 1 to 5 are the colours of pieces and cover, while 7
    // and 8 fill the two halves of the picture.
    const std::map<int, Colour> designed = {{1, {63, 63, 63}}, {2, {18, 18, 18}}, {3, {40, 24, 30}}, {4, {63, 30, 0}},
                                            {5, {63, 63, 0}},  {6, {50, 54, 63}}, {7, {10, 10, 30}}, {8, {20, 40, 20}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::map<int, Colour> palette = designed;
        // Entry 0 stands for no change, which is how the first case keeps the designed palette.
        if (c.entry) palette[c.entry] = c.colour;
        Pic level;
        // Entries not in the map stay black, among them colour 0, which info wants black.
        level.palette.assign(PALETTE_BYTES, 0);
        for (const auto& [entry, rgb] : palette)
            for (int k = 0; k < 3; ++k)
                level.palette[static_cast<std::size_t>(3 * entry + k)] = static_cast<unsigned char>(rgb[k]);
        // The column is i % 320, so columns 0 to 159 take colour 7 and 160 to 319 colour 8. A
        // piece that fades on just one half must still be reported.
        for (int i = 0; i < IMAGE_BYTES; ++i) level.pixels.push_back(i % 320 < 160 ? 7 : 8);
        const fs::path file = dir / "planted.pic";
        // Levels start at picture 3, so the planted level needs three pictures before it; copies
        // of itself serve.
        writePics(file, {level, level, level, level});
        const ToolRun r = runTool("info " + q(file));
        // The tool pads the picture number to two places, hence the two blanks before the 3.
        const std::string says = *c.says ? std::string("picture  3: ") + c.says : "picture  3: ok";
        EXPECT_NE(r.output.find(says), std::string::npos) << r.output;
        // The search below ends in a blank on purpose. A contrast message has "(colour 4)", with a
        // bracket after the number, while a role colour fault reads "colour 4 (ball rings) looks
        // like", so only the latter would match.
        EXPECT_EQ(r.status, *c.says ? 1 : 0) << r.output;
        // Only the contrast check finds fault here.
        EXPECT_EQ(r.output.find("colour " + std::to_string(c.entry) + " "), std::string::npos) << r.output;
        EXPECT_EQ(r.output.find("looks like"), std::string::npos) << r.output;
    }
}

// A squared distance with green weighted most and red least. The tests ask for at least 3 * 15 *
// 15 = 675, which a difference of 15 in blue alone just reaches; green alone needs 13 (4 * 169 =
// 676) and red alone 19 (2 * 361 = 722).
int spread(const std::array<int, 3>& a, const std::array<int, 3>& b) {
    const int dr = a[0] - b[0], dg = a[1] - b[1], db = a[2] - b[2];
    return 2 * dr * dr + 4 * dg * dg + 3 * db * db;
}

// Palette entry 3 is the cover colour. An array is returned because it can be ordered, as the set
// below requires.
std::array<int, 3> coverOf(const Pic& p) { return {p.component(3, 0), p.component(3, 1), p.component(3, 2)}; }

TEST_F(PicsToolTest, TheDefaultLevelsHaveManyCovers) {
    const std::vector<Pic> pics = readPics(TARVOLK_PICTURES);
    ASSERT_GE(pics.size(), 27u);
    // Only covers equal in all three components count as one. With 27 pictures there are 24
    // levels, so 18 different covers are needed: 4 * 18 = 72 = 3 * 24.
    std::set<std::array<int, 3>> covers;
    for (std::size_t i = 3; i < pics.size(); ++i) covers.insert(coverOf(pics[i]));
    // At least three different covers to every four levels.
    EXPECT_GE(4 * covers.size(), 3 * (pics.size() - 3)) << "few covers serve many levels";
}

// The same image five times over still gets five covers, far apart.
TEST_F(PicsToolTest, OwnPicturesGetCoversOfTheirOwn) {
    picstool::Rgb8 rgb(320 * 240 * 3);
    // Red runs from 40 to 199 across, green from 60 to 179 and blue from 200 to 121 downwards, so
    // the image is a smooth gradient without pure black or white.
    for (std::size_t i = 0; i < rgb.size(); i += 3) {
        const std::size_t x = (i / 3) % 320, y = (i / 3) / 320;
        rgb[i] = static_cast<unsigned char>(40 + x / 2);
        rgb[i + 1] = static_cast<unsigned char>(60 + y / 2);
        rgb[i + 2] = static_cast<unsigned char>(200 - y / 3);
    }
    const fs::path png = dir / "image.png", pic = dir / "own.pic";
    ASSERT_TRUE(writeRgbPng(png, rgb, 320, 240));
    std::string images;
    for (int i = 0; i < 5; ++i) images += " " + q(png);
    const ToolRun pack = runTool("pack --screens default " + q(pic) + images);
    ASSERT_EQ(pack.status, 0) << pack.output;
    // The role colours are sound (the pieces may fade on parts of a gradient).
    const ToolRun info = runTool("info " + q(pic));
    // The exit status is left unchecked, since a fading piece alone makes it 1. Role colour faults
    // follow the picture number directly, as in "picture  3: colour 3", whereas contrast messages
    // go on with "the", so this search sees only the former.
    EXPECT_EQ(info.output.find(": colour"), std::string::npos) << info.output;
    const std::vector<Pic> pics = readPics(pic);
    ASSERT_EQ(pics.size(), 8u);
    // With j below i each pair is compared once: ten pairs for the five levels at 3 to 7.
    for (std::size_t i = 3; i < pics.size(); ++i)
        for (std::size_t j = 3; j < i; ++j)
            EXPECT_GE(spread(coverOf(pics[i]), coverOf(pics[j])), 3 * 15 * 15) << "pictures " << j << " and " << i;
}

}  // namespace

// tarvolk-pics run as a player would run it.
#include "formats/pictures.h"
#include "field/sprites.h"
#include "fixtures.h"
#include "pics_tool.h"
#include "platform/headless/headless.h"
#include "reset.h"

#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using fixtures::readFile;
using picstool::packFile;
using picstool::Pic;
using picstool::PicsToolTest;
using picstool::q;
using picstool::readPics;
using picstool::readRgbPng;
using picstool::Rgb8;
using picstool::runTool;
using picstool::sixKey;
using picstool::ToolRun;
using picstool::writePics;
using picstool::writeRgbPng;

// A smooth scene with a few hard edges over the 4:3 screen's 320x240 square
// units, sampled at point (u, v) of it.
void scenePoint(double u, double v, unsigned char* p) {
    p[0] = static_cast<unsigned char>(std::clamp(u * 255 / 320, 0.0, 255.0));
    p[1] = static_cast<unsigned char>(std::clamp(v * 255 / 240, 0.0, 255.0));
    p[2] = static_cast<unsigned char>(128 + 100 * std::sin((u + v) / 30.0));
    if ((u - 200) * (u - 200) + (v - 96) * (v - 96) < 900) p[0] = p[1] = p[2] = 250;
}

// The scene as an image of w x h pixels.
Rgb8 testScene(int w = 320, int h = 240) {
    Rgb8 rgb(static_cast<std::size_t>(w * h * 3));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            scenePoint((x + 0.5) * 320 / w, (y + 0.5) * 240 / h, &rgb[static_cast<std::size_t>((y * w + x) * 3)]);
    return rgb;
}

// The build made the default set with this same tool: a second run here must
// give the same bytes, and the tests below read the build's.
TEST_F(PicsToolTest, GenerateIsDeterministicAndPassesItsOwnCheck) {
    const fs::path a = dir / "a.pic";
    ASSERT_EQ(runTool("generate " + q(a)).status, 0);
    const std::string first = readFile(a), second = readFile(TARVOLK_PICTURES);
    ASSERT_EQ(first.size() % PICTURE_BYTES, 0u);
    EXPECT_GE(first.size() / PICTURE_BYTES, 27u);
    EXPECT_TRUE(first == second) << "two runs of generate differ";
    EXPECT_FALSE(fs::exists(dir / "a.pic.tmp"));
    const ToolRun info = runTool("info " + q(a));
    EXPECT_EQ(info.status, 0) << info.output;
    EXPECT_NE(info.output.find(std::to_string(first.size() / PICTURE_BYTES) + " pictures"), std::string::npos);
}

// Where a game sprite, each of its pixels k x k, sits in the picture; false if nowhere.
bool findSprite(const Pic& p, const std::uint8_t* table, int k) {
    for (int y = 0; y + 4 * k <= 200; ++y)
        for (int x = 0; x + 4 * k <= 320; ++x) {
            bool all = true;
            for (int j = 0; j < 4 * k && all; ++j)
                for (int i = 0; i < 4 * k && all; ++i) all = p.at(x + i, y + j) == table[i / k + 4 * (j / k)];
            if (all) return true;
        }
    return false;
}

TEST_F(PicsToolTest, TheHelpPictureShowsTheGamesPiecesInTheGamesColours) {
    const std::vector<Pic> pics = readPics(TARVOLK_PICTURES);
    ASSERT_GE(pics.size(), 3u);
    const Pic& help = pics[1];
    EXPECT_TRUE(findSprite(help, SEA_BALL_SPRITE, 2));
    EXPECT_TRUE(findSprite(help, LAND_BALL_SPRITE, 2));
    EXPECT_TRUE(findSprite(help, PLAYER_FRAMES[0], 2));
    // The gauges where the game has them: the uncovered share on the left with
    // its mark at 70% of 188 rows, the timer on the right with none.
    struct Bar {
        int x;
        bool marked;
    };
    for (const Bar bar : {Bar{0, true}, Bar{317, false}}) {
        SCOPED_TRACE(bar.x);
        std::set<int> colours, markRows;
        for (int y = 8; y < 196; ++y)
            for (int x = bar.x; x < bar.x + 3; ++x) {
                colours.insert(help.at(x, y));
                if (help.at(x, y) == 1) markRows.insert(y - 8);
            }
        EXPECT_EQ(colours, (bar.marked ? std::set<int>{1, 2, 4} : std::set<int>{2, 4}));
        if (bar.marked) {
            EXPECT_EQ(markRows, (std::set<int>{131, 132, 133}));
        }
        EXPECT_EQ(help.at(bar.x, 8), 4) << "the fill grows from the top";
        EXPECT_EQ(help.at(bar.x, 195), 2);
    }
}

TEST_F(PicsToolTest, LevelCoversDifferFromLevelToLevelAndAreNotGrey) {
    const std::vector<Pic> pics = readPics(TARVOLK_PICTURES);
    ASSERT_GE(pics.size(), 4u);
    auto cover = [&](std::size_t i) {
        return std::array<int, 3>{pics[i].component(3, 0), pics[i].component(3, 1), pics[i].component(3, 2)};
    };
    for (std::size_t i = 3; i < pics.size(); ++i) {
        SCOPED_TRACE(i);
        const auto c = cover(i);
        EXPECT_GE(*std::max_element(c.begin(), c.end()) - *std::min_element(c.begin(), c.end()), 12);
        if (i + 1 == pics.size()) continue;
        const auto d = cover(i + 1);
        const int dr = c[0] - d[0], dg = c[1] - d[1], db = c[2] - d[2];
        EXPECT_GE(2 * dr * dr + 4 * dg * dg + 3 * db * db, 3 * 15 * 15) << "pictures " << i << " and " << i + 1;
    }
}

TEST_F(PicsToolTest, InfoNamesARoleColourThePictureIsFullOf) {
    const fs::path bad = dir / "bad.pic";
    const std::vector<Pic> pics = readPics(TARVOLK_PICTURES);
    ASSERT_GE(pics.size(), 4u);
    // The colour most of picture 3 is made of.
    std::array<int, 256> count{};
    for (unsigned char px : pics[3].pixels) ++count[px];
    const auto common = static_cast<int>(std::max_element(count.begin(), count.end()) - count.begin());
    struct Case {
        int role;
        const char* message;
    };
    for (const Case c : {Case{3, "colour 3 (cover) looks like"}, Case{4, "colour 4 (ball rings) looks like"},
                         Case{5, "colour 5 (player) looks like"}}) {
        SCOPED_TRACE(c.role);
        std::vector<Pic> changed = pics;
        for (int k = 0; k < 3; ++k)
            changed[3].palette[static_cast<std::size_t>(3 * c.role + k)] =
                static_cast<unsigned char>(pics[3].component(common, k));
        writePics(bad, changed);
        const ToolRun r = runTool("info " + q(bad));
        EXPECT_NE(r.status, 0);
        EXPECT_NE(r.output.find("picture  3: " + std::string(c.message)), std::string::npos) << r.output;
    }
}

TEST_F(PicsToolTest, PackThenUnpackGivesTheImageBack) {
    // The screen's pixels are 1.2 times as tall as wide: each row shows 1.2
    // units of the scene.
    Rgb8 scene(320 * 200 * 3);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x)
            scenePoint(x + 0.5, (y + 0.5) * 1.2, &scene[static_cast<std::size_t>((y * 320 + x) * 3)]);
    // The scene at the size of the screen in square units, and twice that.
    for (int factor : {1, 2}) {
        SCOPED_TRACE(factor);
        const Rgb8 big = testScene(320 * factor, 240 * factor);
        const fs::path src = dir / ("scene" + std::to_string(factor) + ".png");
        ASSERT_TRUE(writeRgbPng(src, big, 320 * factor, 240 * factor));
        const fs::path pic = dir / "own.pic", out = dir / ("out" + std::to_string(factor));
        const ToolRun pack = runTool("pack --screens default " + q(pic) + " " + q(src));
        ASSERT_EQ(pack.status, 0) << pack.output;
        ASSERT_EQ(fs::file_size(pic), 4u * PICTURE_BYTES);
        // The scene runs through every colour, so no piece can stand out on
        // all of it: info may say so, but must find the role colours sound.
        const ToolRun info = runTool("info " + q(pic));
        EXPECT_EQ(info.output.find(": colour"), std::string::npos) << info.output;
        EXPECT_EQ(info.output.find("picture  3: ok"), std::string::npos) << info.output;
        EXPECT_NE(info.output.find("hardly shows on the picture"), std::string::npos) << info.output;
        ASSERT_EQ(runTool("unpack " + q(pic) + " " + q(out)).status, 0);
        Rgb8 back;
        int w = 0, h = 0;
        ASSERT_TRUE(readRgbPng(out / "picture-03.png", back, w, h));
        ASSERT_EQ(w, 320);
        ASSERT_EQ(h, 200);
        // Dithering moves single pixels; a block around them keeps the colour.
        double sumError = 0;
        int worstBlock = 0;
        for (int by = 0; by < 200; by += 8)
            for (int bx = 0; bx < 320; bx += 8)
                for (int c = 0; c < 3; ++c) {
                    int want = 0, got = 0;
                    for (int y = by; y < by + 8; ++y)
                        for (int x = bx; x < bx + 8; ++x) {
                            const auto i = static_cast<std::size_t>((y * 320 + x) * 3 + c);
                            want += scene[i];
                            got += back[i];
                            sumError += std::abs(int(scene[i]) - int(back[i]));
                        }
                    worstBlock = std::max(worstBlock, std::abs(want - got) / 64);
                }
        // 249 colours for a scene that sweeps the whole red-green plane: a few
        // levels per pixel, far less over an 8x8 block.
        EXPECT_LT(sumError / (320.0 * 200 * 3), 9.0);
        EXPECT_LE(worstBlock, 14);
        fs::remove(pic);
    }
}

// Packs one image, as a PNG, with the default screens and gives back picture
// 3 as RGB. Unless told otherwise, info must find nothing wrong with it.
::testing::AssertionResult packOne(const fs::path& dir, const Rgb8& rgb, int w, int h, Rgb8& back,
                                   std::string* output = nullptr, bool checked = true) {
    const fs::path src = dir / "image.png";
    if (!writeRgbPng(src, rgb, w, h)) return ::testing::AssertionFailure() << "cannot write " << src;
    return packFile(dir, src, back, output, checked);
}

TEST_F(PicsToolTest, PackFitsTheFourByThreeScreenAndKeepsRoundThingsRound) {
    // A white disc in the middle and coloured marks at the edges; photo-like
    // grain makes the packer blend and dither, without it the image has few colours.
    struct Case {
        const char* name;
        int w, h;
        bool grain;
        bool cornersKept;  // a 4:3 image is kept whole; a wider one loses its sides
    };
    const Case cases[] = {
        {"4:3, few colours", 640, 480, false, true}, {"4:3, photo", 800, 600, true, true},
        {"4:3, small", 240, 180, true, true},        {"16:10, few colours", 640, 400, false, false},
        {"16:9, photo", 960, 540, true, false},
    };
    struct Mark {
        double fx, fy;  // where, as a share of the image
        unsigned char r, g, b;
    };
    const Mark marks[] = {{0, 0, 255, 0, 0},   {1, 0, 0, 255, 0},     {0, 1, 0, 0, 255},
                          {1, 1, 255, 255, 0}, {0.5, 0, 255, 0, 255}, {0.5, 1, 0, 255, 255}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const double radius = c.h * 0.3;
        const int side = c.h / 16;
        Rgb8 img(static_cast<std::size_t>(c.w * c.h * 3));
        std::uint32_t seed = 12345;
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) {
                unsigned char* p = &img[static_cast<std::size_t>((y * c.w + x) * 3)];
                seed = seed * 1103515245u + 12345u;
                const int g = c.grain ? static_cast<int>((seed >> 16) % 40) : 0;
                const double dx = x + 0.5 - c.w / 2.0, dy = y + 0.5 - c.h / 2.0;
                const int v = dx * dx + dy * dy < radius * radius ? 255 - g : g;
                p[0] = p[1] = p[2] = static_cast<unsigned char>(v);
                for (const Mark& m : marks) {
                    const int mx = static_cast<int>(m.fx * (c.w - side)), my = static_cast<int>(m.fy * (c.h - side));
                    if (x >= mx && x < mx + side && y >= my && y < my + side) {
                        p[0] = m.r;
                        p[1] = m.g;
                        p[2] = m.b;
                    }
                }
            }
        Rgb8 back;
        ASSERT_TRUE(packOne(dir, img, c.w, c.h, back));
        auto white = [&](int x, int y) {
            const unsigned char* p = &back[static_cast<std::size_t>((y * 320 + x) * 3)];
            return p[0] > 128 && p[1] > 128 && p[2] > 128;
        };
        int width = 0, height = 0;
        for (int y = 0; y < 200; ++y) {
            int n = 0;
            for (int x = 0; x < 320; ++x) n += white(x, y);
            width = std::max(width, n);
        }
        for (int x = 0; x < 320; ++x) {
            int n = 0;
            for (int y = 0; y < 200; ++y) n += white(x, y);
            height = std::max(height, n);
        }
        // The screen is 240 square units tall in 200 rows.
        const double expectedWidth = 2 * radius * 240.0 / c.h;
        EXPECT_NEAR(width, expectedWidth, 2.0);
        EXPECT_NEAR(height * 1.2, width, 2.0) << "width " << width << ", height " << height;
        for (const Mark& m : marks) {
            const bool kept = c.cornersKept || m.fx == 0.5;
            const int x = static_cast<int>(m.fx * 317) + 1, y = static_cast<int>(m.fy * 197) + 1;
            const unsigned char* p = &back[static_cast<std::size_t>((y * 320 + x) * 3)];
            const bool there = std::abs(p[0] - m.r) < 24 && std::abs(p[1] - m.g) < 24 && std::abs(p[2] - m.b) < 24;
            EXPECT_EQ(there, kept) << "mark at " << m.fx << "," << m.fy << " reads " << int(p[0]) << "," << int(p[1])
                                   << "," << int(p[2]);
        }
    }
}

TEST_F(PicsToolTest, AnImageWhoseColoursFitKeepsThemExactly) {
    // 216 swatches, one per colour of a 6x6x6 cube, 18 across and 12 down: at the
    // screen's size, enlarged and shrunk.
    for (const int w : {320, 400, 1440}) {
        SCOPED_TRACE(w);
        const int h = w * 3 / 4;
        Rgb8 img(static_cast<std::size_t>(w * h * 3));
        std::set<int> colours;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const int i = (y * 12 / h) * 18 + x * 18 / w;
                unsigned char* p = &img[static_cast<std::size_t>((y * w + x) * 3)];
                p[0] = static_cast<unsigned char>(i / 36 * 51);
                p[1] = static_cast<unsigned char>(i / 6 % 6 * 51);
                p[2] = static_cast<unsigned char>(i % 6 * 51);
                colours.insert(sixKey(p));
            }
        ASSERT_EQ(colours.size(), 216u);
        // Every colour of the cube is there: whatever the player's colour, the
        // picture has some like it, and info may say so.
        Rgb8 back;
        ASSERT_TRUE(packOne(dir, img, w, h, back, nullptr, false));
        std::set<int> got;
        for (std::size_t i = 0; i < 320 * 200; ++i) got.insert(sixKey(&back[3 * i]));
        EXPECT_EQ(got, colours);
        // No stray dots: every swatch is one colour up to a pixel from its edge,
        // and the colour it should be.
        int wrong = 0;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 320; ++x) {
                const double sx = x * 18 / 320.0, sy = y * 12 / 200.0;
                const double fx = sx - std::floor(sx), fy = sy - std::floor(sy);
                if (fx < 0.07 || fx > 0.93 || fy < 0.07 || fy > 0.93) continue;
                const int i = static_cast<int>(sy) * 18 + static_cast<int>(sx);
                const unsigned char want[3] = {static_cast<unsigned char>(i / 36 * 51),
                                               static_cast<unsigned char>(i / 6 % 6 * 51),
                                               static_cast<unsigned char>(i % 6 * 51)};
                wrong += sixKey(&back[static_cast<std::size_t>((y * 320 + x) * 3)]) != sixKey(want);
            }
        EXPECT_EQ(wrong, 0);
    }
}

TEST_F(PicsToolTest, PackWarnsWhenItEnlargesAnImageMoreThanTwice) {
    struct Case {
        int w, h;
        const char* warning;  // nullptr: none
    };
    const Case cases[] = {
        {70, 46, "enlarged 5.2 times"},
        {150, 120, "enlarged 2.1 times"},
        {160, 120, nullptr},
        {640, 120, nullptr},  // cropped at the sides, enlarged exactly twice
        {400, 300, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        Rgb8 img(static_cast<std::size_t>(c.w * c.h * 3));
        for (std::size_t i = 0; i < img.size(); ++i) img[i] = static_cast<unsigned char>(i % 3 * 80 + i / 3 % 4 * 40);
        Rgb8 back;
        std::string output;
        ASSERT_TRUE(packOne(dir, img, c.w, c.h, back, &output));
        if (c.warning) {
            EXPECT_NE(output.find("warning: "), std::string::npos) << output;
            EXPECT_NE(output.find("image.png"), std::string::npos) << output;
            EXPECT_NE(output.find(c.warning), std::string::npos) << output;
        } else {
            EXPECT_EQ(output.find("warning"), std::string::npos) << output;
        }
    }
}

TEST_F(PicsToolTest, BadImagesAreRefusedAndLeaveNoFile) {
    struct Case {
        const char* name;
        std::string bytes;  // empty: the file does not exist
        const char* message;
    };
    // A PNG signature and a header chunk claiming the given size.
    auto pngHeader = [](std::uint32_t w, std::uint32_t h) {
        std::string s = "\x89PNG\r\n\x1a\n";
        s += std::string("\0\0\0\x0dIHDR", 8);
        for (std::uint32_t v : {w, h})
            for (int shift = 24; shift >= 0; shift -= 8) s.push_back(static_cast<char>((v >> shift) & 0xFF));
        s += std::string("\x08\x02\0\0\0", 5);
        s += std::string(4, '\0');
        return s;
    };
    // A JPEG whose frame header claiming 20000x20000 comes after 100 KB of
    // comment segments.
    auto farJpeg = [] {
        std::string s = "\xFF\xD8";
        const std::string comment(65533, 'c');
        for (int i = 0; i < 2; ++i) s += std::string("\xFF\xFE\xFF\xFF", 4) + comment;
        s += std::string("\xFF\xC0\x00\x11\x08\x4E\x20\x4E\x20\x03", 10) + std::string(9, '\x01');
        return s;
    };
    const Case cases[] = {
        {"missing.png", "", "cannot read"},
        {"broken.png", "this is not an image at all", "not a PNG, JPEG or BMP image"},
        {"huge.pgm", "P5\n65535 65535\n255\n" + std::string(1000, '\0'), "not a PNG, JPEG or BMP image"},
        {"far.jpg", farJpeg(), "too large (20000 x 20000"},
        {"cut.png", "\x89PNG\r\n\x1a\n\0\0", "header is damaged"},
        {"huge.png", pngHeader(40000, 40000), "too large"},
        {"wide.png", pngHeader(16385, 10), "too large"},
        {"empty.png", pngHeader(0, 10), "no pixels"},
    };
    const fs::path good = dir / "good.png";
    ASSERT_TRUE(writeRgbPng(good, testScene(), 320, 240));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path img = dir / c.name;
        if (!c.bytes.empty()) std::ofstream(img, std::ios::binary) << c.bytes;
        const fs::path pic = dir / "out.pic";
        // The bad image after a good one: nothing of the good one is written either.
        const ToolRun r = runTool("pack " + q(pic) + " " + q(good) + " " + q(img));
        EXPECT_NE(r.status, 0);
        EXPECT_NE(r.output.find(c.name), std::string::npos) << r.output;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
        EXPECT_FALSE(fs::exists(pic));
        EXPECT_EQ(std::distance(fs::directory_iterator(dir), {}), c.bytes.empty() ? 1 : 2) << "a stray file";
        fs::remove(img);
    }
}

// Pictures files no real set could be: each refused with a reason, quickly
// and in little memory, and a failed unpack says why.
TEST_F(PicsToolTest, BadPicturesFilesAreRefusedWithAReason) {
    const fs::path sparse = dir / "sparse.pic";
    {
        std::ofstream(sparse, std::ios::binary) << 'x';
        fs::resize_file(sparse, 64ull << 30);  // 64 GB, nothing on disk
    }
    std::ofstream(dir / "empty.pic", std::ios::binary).flush();
    fs::create_directory(dir / "folder.pic");
    ASSERT_EQ(::mkfifo((dir / "fifo.pic").c_str(), 0644), 0);
    struct Case {
        std::string args;
        const char* says;
    };
    const Case cases[] = {
        {"info " + q(sparse), "a pictures file holds at most 32768"},
        {"unpack " + q(sparse) + " " + q(dir / "out"), "a pictures file holds at most 32768"},
        {"info " + q(dir / "folder.pic"), "it is a folder"},
        {"info " + q(dir / "fifo.pic"), "it is not a regular file"},
        {"info " + q(dir / "empty.pic"), "holds no picture"},
        {"info " + q(dir / "missing.pic"), "No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const ToolRun r = runTool(c.args);
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
    }

    // A picture that cannot be written: the reason is given.
    const fs::path pic = dir / "set.pic";
    fixtures::writePicturesFile(pic.string(), 2);
    fs::create_directories(dir / "out" / "picture-00.png");
    const ToolRun r = runTool("unpack " + q(pic) + " " + q(dir / "out"));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find("picture-00.png: Is a directory"), std::string::npos) << r.output;
}

TEST_F(PicsToolTest, InfoReportsAFileThatIsNotWholePictures) {
    const fs::path pic = dir / "cut.pic";
    const fs::path png = dir / "one.png";
    ASSERT_TRUE(writeRgbPng(png, testScene(), 320, 240));
    ASSERT_EQ(runTool("pack --screens default " + q(pic) + " " + q(png)).status, 0);
    std::ofstream(pic, std::ios::binary | std::ios::app) << "xyz";
    const ToolRun r = runTool("info " + q(pic));
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.output.find("4 pictures"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("left over"), std::string::npos) << r.output;
}

TEST_F(PicsToolTest, BadUsageShowsTheUsageWithStatus64) {
    for (const char* args :
         {"", "frobnicate", "generate", "pack out.pic", "unpack x.pic", "info", "pack --screens mine out.pic a.png"}) {
        SCOPED_TRACE(args);
        const ToolRun r = runTool(args);
        EXPECT_EQ(r.status, 64);
        EXPECT_NE(r.output.find("usage: tarvolk-pics"), std::string::npos) << r.output;
    }
    const ToolRun help = runTool("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.output.find("generate OUT.pic"), std::string::npos);
}

}  // namespace

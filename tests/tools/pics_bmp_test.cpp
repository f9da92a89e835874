// BMP images of either header, Windows' and OS/2's, packed by tarvolk-pics.
#include "fixtures.h"
#include "pics_tool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

namespace fs = std::filesystem;
using picstool::PicsToolTest;
using picstool::Rgb8;
using picstool::sixKey;

struct Colour {
    unsigned char r, g, b;
};
// One colour to each quarter, so that a picture upside down or mirrored shows.
constexpr Colour QUARTERS[4] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}};
int quarterAt(int x, int y, int w, int h) { return (y * 2 / h) * 2 + x * 2 / w; }

void le16(std::string& s, unsigned v) {
    s.push_back(static_cast<char>(v & 0xFF));
    s.push_back(static_cast<char>((v >> 8) & 0xFF));
}
void le32(std::string& s, std::uint32_t v) {
    le16(s, v & 0xFFFF);
    le16(s, v >> 16);
}

struct BmpCase {
    const char* name;
    unsigned header;  // 12: OS/2's, with 16-bit sizes; 40: Windows'
    unsigned bits;    // 8: a palette of the four colours; 24: the colours themselves
    bool topDown;     // Windows' header only: a negative height
};

// A w x h BMP of the four quarters, written byte by byte as the format has it.
std::string bmp(const BmpCase& c, int w, int h) {
    const unsigned paletteEntry = c.header == 12 ? 3 : 4;
    const unsigned palette = c.bits == 8 ? 256 * paletteEntry : 0;
    const unsigned row = (static_cast<unsigned>(w) * c.bits / 8 + 3) / 4 * 4;
    const unsigned offset = 14 + c.header + palette;
    std::string s = "BM";
    le32(s, offset + row * static_cast<unsigned>(h));
    le32(s, 0);
    le32(s, offset);
    le32(s, c.header);
    if (c.header == 12) {
        le16(s, static_cast<unsigned>(w));
        le16(s, static_cast<unsigned>(h));
    } else {
        le32(s, static_cast<std::uint32_t>(w));
        le32(s, static_cast<std::uint32_t>(c.topDown ? -h : h));
    }
    le16(s, 1);
    le16(s, c.bits);
    if (c.header == 40)
        for (int i = 0; i < 6; ++i) le32(s, 0);  // no compression, sizes and counts left to the reader
    for (unsigned i = 0; c.bits == 8 && i < 256; ++i) {
        const Colour k = QUARTERS[i % 4];
        s += {static_cast<char>(k.b), static_cast<char>(k.g), static_cast<char>(k.r)};
        if (paletteEntry == 4) s.push_back(0);
    }
    for (int line = 0; line < h; ++line) {
        const int y = c.topDown ? line : h - 1 - line;
        std::string bytes;
        for (int x = 0; x < w; ++x) {
            const int q = quarterAt(x, y, w, h);
            if (c.bits == 8)
                bytes.push_back(static_cast<char>(q));
            else
                bytes += {static_cast<char>(QUARTERS[q].b), static_cast<char>(QUARTERS[q].g),
                          static_cast<char>(QUARTERS[q].r)};
        }
        bytes.resize(row, '\0');
        s += bytes;
    }
    return s;
}

TEST_F(PicsToolTest, PackReadsBmpImagesOfEitherHeader) {
    const BmpCase cases[] = {
        {"OS/2, palette", 12, 8, false},
        {"OS/2, true colour", 12, 24, false},
        {"Windows, palette", 40, 8, false},
        {"Windows, top-down, true colour", 40, 24, true},
    };
    for (const BmpCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The 4:3 screen at half its size in square units: enlarged twice, no warning.
        const fs::path src = dir / "image.bmp";
        fixtures::writeFile(src, bmp(c, 160, 120));
        Rgb8 back;
        std::string output;
        ASSERT_TRUE(picstool::packFile(dir, src, back, &output, false));
        EXPECT_EQ(output.find("warning"), std::string::npos) << output;
        for (int y = 0; y < 200; y += 7)
            for (int x = 0; x < 320; x += 7) {
                // The quarters' edges may blend.
                if (std::abs(2 * x - 320) < 8 || std::abs(2 * y - 200) < 8) continue;
                const Colour want = QUARTERS[quarterAt(x, y, 320, 200)];
                const unsigned char wanted[3] = {want.r, want.g, want.b};
                ASSERT_EQ(sixKey(&back[static_cast<std::size_t>((y * 320 + x) * 3)]), sixKey(wanted))
                    << "at " << x << "," << y;
            }
    }
}

}  // namespace

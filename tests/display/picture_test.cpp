/*
 * Checks loading, copying and drawing pictures and fading their palettes. The picture files are
 * made in memory from formulas that give the value of each palette byte and pixel, so a wrong
 * offset, a missed unscrambling or a shifted row shows as a wrong number. The fade tests work from
 * the log of palette writes and the virtual clock instead of the frame: the time of a write tells
 * which step made it. The fixture resets the globals, so log and clock start empty for each test.
 */
#include "display/picture.h"

#include "display/screen.h"
#include "fixtures.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "reset.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Picture k of the test files: palette byte i holds (k + i) & 63, pixel n
// holds (7 * k + n) & 0xFF, so every picture and every byte is told apart.
std::uint8_t paletteMarker(int k, int i) { return static_cast<std::uint8_t>((k + i) & 63); }
// The values repeat every 256 pixels, but a row is 320 wide, so neighbouring rows differ by 64: in
// picture 1, pixel (0, 0) is 7 and pixel (0, 1) is 327 & 0xFF = 71.
std::uint8_t pixelMarker(int k, int n) { return static_cast<std::uint8_t>((7 * k + n) & 0xFF); }

std::string scrambledFile(int pictures) {
    return fixtures::scrambledPictures(
        pictures, [](int k, int x, int y) { return pixelMarker(k, x + SCREEN_W * y); }, paletteMarker);
}

// One picture whose palette is black but for the given entries.
std::string filePalette(const std::map<int, std::vector<std::uint8_t>>& entries) {
    return fixtures::scrambledPictures(
        1, [](int, int, int) { return std::uint8_t{0}; },
        [&](int, int i) {
            // Three bytes make an entry, in the order red, green, blue: byte 17 is the blue of
            // entry 5. Each entry given must therefore have three values.
            const auto entry = entries.find(i / 3);
            return entry == entries.end() ? std::uint8_t{0} : entry->second[static_cast<std::size_t>(i % 3)];
        });
}

class PictureTest : public ::testing::Test {
protected:
    void SetUp() override { fixtures::resetGlobals(); }
};

// Reads with get, because at would give the picture its own copy of a shared image. A failed
// ASSERT here leaves only this helper, and the calling test goes on.
void expectPictureHolds(Picture& p, int k) {
    for (int i = 0; i < PALETTE_BYTES; ++i) ASSERT_EQ(p.paletteBytes()[i], paletteMarker(k, i)) << "palette byte " << i;
    for (int n = 0; n < IMAGE_BYTES; ++n)
        ASSERT_EQ(p.get(static_cast<std::int16_t>(n % 320), static_cast<std::int16_t>(n / 320)), pixelMarker(k, n))
            << "pixel " << n;
}

TEST_F(PictureTest, ReadsPictureKAtItsOffsetAndUnscramblesIt) {
    const std::string bytes = scrambledFile(12);
    // A picture takes 768 palette bytes and 320 * 200 = 64000 pixels.
    ASSERT_EQ(bytes.size(), 12u * 64768u);
    for (int k : {0, 1, 5, 11}) {
        SCOPED_TRACE(k);
        std::istringstream in(bytes, std::ios::binary);
        Picture p(in, static_cast<std::int16_t>(k));
        EXPECT_EQ(p.cols(), 320);
        EXPECT_EQ(p.rows(), 200);
        EXPECT_EQ(p.windowX0(), 0);
        EXPECT_EQ(p.windowY0(), 0);
        // The window's far corner is exclusive: 320 and 200 are one past the last column and row.
        EXPECT_EQ(p.windowX1(), 320);
        EXPECT_EQ(p.windowY1(), 200);
        expectPictureHolds(p, k);
    }
    // Picture 11 starts at 712448: its first palette byte is the byte stored there.
    std::istringstream in(bytes, std::ios::binary);
    Picture p(in, 11);
    // Checks against the raw file, without the marker formulas: a byte is unscrambled by XOR with
    // PICTURE_KEY, and the pixels follow the 768 palette bytes.
    EXPECT_EQ(p.paletteBytes()[0], static_cast<std::uint8_t>(bytes[712448]) ^ PICTURE_KEY);
    EXPECT_EQ(p.get(0, 0), static_cast<std::uint8_t>(bytes[712448 + 768]) ^ PICTURE_KEY);
}

TEST_F(PictureTest, BytesPastTheEndOfTheFileReadAsTheKey) {
    // One whole picture, then the palette and 1000 pixels of a second.
    std::string bytes = scrambledFile(2);
    // Cuts the second picture after 1000 pixels, which is in its fourth row.
    bytes.resize(PICTURE_BYTES + PALETTE_BYTES + 1000);
    std::istringstream in(bytes, std::ios::binary);
    Picture cut(in, 1);
    for (int i = 0; i < PALETTE_BYTES; ++i) ASSERT_EQ(cut.paletteBytes()[i], paletteMarker(1, i));
    for (int n = 0; n < IMAGE_BYTES; ++n) {
        // A missing byte comes out as the key, just as a stored 0 would after the XOR.
        const std::uint8_t want = n < 1000 ? pixelMarker(1, n) : PICTURE_KEY;
        ASSERT_EQ(cut.get(static_cast<std::int16_t>(n % 320), static_cast<std::int16_t>(n / 320)), want) << n;
    }
    // Past the end, and a number no file position can hold: the key-filled picture.
    for (std::int16_t k : {std::int16_t{7}, std::int16_t{-1}}) {
        // The stream has already run into its end in the read above and is used again as it is.
        // Picture 7 would start at 453376, far past the data, and -1 gives a negative offset.
        Picture beyond(in, k);
        for (int i = 0; i < PALETTE_BYTES; ++i) ASSERT_EQ(beyond.paletteBytes()[i], PICTURE_KEY) << k;
        for (int n = 0; n < IMAGE_BYTES; ++n)
            ASSERT_EQ(beyond.get(static_cast<std::int16_t>(n % 320), static_cast<std::int16_t>(n / 320)), PICTURE_KEY)
                << k;
    }
}

TEST_F(PictureTest, DefaultPictureIsEmptyAndDrawsNothing) {
    Picture p;
    EXPECT_EQ(p.cols(), 0);
    EXPECT_EQ(p.rows(), 0);
    EXPECT_EQ(p.windowX0(), 0);
    EXPECT_EQ(p.windowY0(), 0);
    EXPECT_EQ(p.windowX1(), 0);
    EXPECT_EQ(p.windowY1(), 0);
    for (int i = 0; i < PALETTE_BYTES; ++i) ASSERT_EQ(p.paletteBytes()[i], 0);
    // A nonzero filling, so that drawing black would be noticed as well.
    std::memset(platform::frame(), 9, 64000);
    p.draw();
    for (int n = 0; n < 64000; ++n) ASSERT_EQ(headless::frame()[n], 9) << n;
    EXPECT_TRUE(headless::paletteLog().empty());
}

TEST_F(PictureTest, DrawPutsEveryPixelAtItsPlace) {
    const std::string bytes = scrambledFile(2);
    std::istringstream in(bytes, std::ios::binary);
    Picture p(in, 1);
    p.draw();
    for (int n = 0; n < IMAGE_BYTES; ++n) ASSERT_EQ(headless::frame()[n], pixelMarker(1, n)) << n;
}

TEST_F(PictureTest, AssignmentCopiesPaletteAndWindowAndSharesTheImageUntilAt) {
    const std::string bytes = scrambledFile(3);
    std::istringstream in(bytes, std::ios::binary);
    Picture source(in, 2);
    Picture assigned;
    assigned = source;
    Picture copied(source);
    // The source is shared by both targets at first. Each target's first at must separate that
    // target alone, so the second pass still finds its own target sharing with the source.
    for (Picture* target : {&assigned, &copied}) {
        SCOPED_TRACE(target == &assigned ? "assignment" : "copy construction");
        // The palette is a copy from the start, unlike the image: the addresses differ and the
        // contents are equal.
        EXPECT_NE(target->paletteBytes(), source.paletteBytes());
        EXPECT_EQ(std::memcmp(target->paletteBytes(), source.paletteBytes(), PALETTE_BYTES), 0);
        EXPECT_EQ(target->windowX0(), 0);
        EXPECT_EQ(target->windowY0(), 0);
        EXPECT_EQ(target->windowX1(), 320);
        EXPECT_EQ(target->windowY1(), 200);
        EXPECT_TRUE(target->sharesWith(source));
        // Reading through at gives the reader its own copy, with the same pixels.
        EXPECT_EQ(target->at(3, 4), source.get(3, 4));
        EXPECT_FALSE(target->sharesWith(source));
        // Pixel (3, 4) is number 1283, and the source must still hold (14 + 1283) & 0xFF = 17
        // there.
        target->at(3, 4) = 99;
        EXPECT_EQ(source.get(3, 4), pixelMarker(2, 3 + 4 * 320));
    }
}

TEST_F(PictureTest, SelfAssignmentChangesNothing) {
    const std::string bytes = scrambledFile(2);
    std::istringstream in(bytes, std::ios::binary);
    Picture p(in, 1);
    const std::uint8_t* palette = p.paletteBytes();
    Picture& same = p;
    // An assignment that dropped its old data before copying would lose the picture here; the
    // palette must even stay at the same address.
    p = same;
    EXPECT_EQ(p.paletteBytes(), palette);
    EXPECT_EQ(p.windowX1(), 320);
    EXPECT_EQ(p.windowY1(), 200);
    expectPictureHolds(p, 1);
}

// Entry 5 = (63, 0, 20), every other entry black. Steps are told apart by the
// paced steps: each one moves the virtual clock by PACED_STEP_MS.
TEST_F(PictureTest, FadesWriteEntryFiveStepByStep) {
    const std::string bytes = filePalette({{5, {63, 0, 20}}});
    std::istringstream in(bytes, std::ios::binary);
    Picture p(in, 0);

    struct Case {
        bool fadeIn;
        int s;  // the step's s: 65..0 for a fade-in, 0..65 for a fade-out
        bool written;
        std::uint8_t r, g, b;
    };
    // A component at step s is its full value less s, but not below 0: at s = 19, (63, 0, 20)
    // becomes (44, 0, 1). A step that leaves all three at 0 is not written, which is why s = 62 is
    // the outermost step with a write.
    const Case cases[] = {
        {true, 65, false, 0, 0, 0},  {true, 64, false, 0, 0, 0},  {true, 63, false, 0, 0, 0},
        {true, 62, true, 1, 0, 0},   {true, 19, true, 44, 0, 1},  {true, 0, true, 63, 0, 20},
        {false, 0, true, 63, 0, 20}, {false, 19, true, 44, 0, 1}, {false, 62, true, 1, 0, 0},
        {false, 63, false, 0, 0, 0}, {false, 64, false, 0, 0, 0}, {false, 65, false, 0, 0, 0},
    };

    for (bool fadeIn : {true, false}) {
        fixtures::resetGlobals();
        const std::uint64_t t0 = headless::now();
        if (fadeIn)
            p.fadeIn(0, 0, 255);
        else
            p.fadeOut(0, 0, 255);
        // s takes the values 0 to 65, both included, and steps without a write are paced like the
        // others.
        EXPECT_EQ(headless::pacedSteps(), 66u);
        // s of each write, from its time.
        std::map<int, headless::PaletteWrite> writes;
        for (const headless::PaletteWrite& w : headless::paletteLog()) {
            ASSERT_EQ(w.index, 5) << "a black entry was written";
            // The time since the start, in whole steps, gives the step number. In a fade-in, step
            // 3 is s = 62.
            const int step = static_cast<int>((w.ms - t0) / headless::PACED_STEP_MS);
            const int s = fadeIn ? 65 - step : step;
            // Inserting fails if s is already there, which exposes a second write in the same
            // step.
            EXPECT_TRUE(writes.emplace(s, w).second) << "entry 5 written twice in step " << s;
        }
        for (const Case& c : cases) {
            if (c.fadeIn != fadeIn) continue;
            SCOPED_TRACE(std::string(fadeIn ? "fadeIn" : "fadeOut") + " s=" + std::to_string(c.s));
            const auto it = writes.find(c.s);
            ASSERT_EQ(it != writes.end(), c.written);
            if (!c.written) continue;
            EXPECT_EQ(it->second.red, c.r);
            EXPECT_EQ(it->second.green, c.g);
            EXPECT_EQ(it->second.blue, c.b);
        }
        // Entry 5 starts at byte 15. A fade-out leaves (1, 0, 0) there, as its last write is at s
        // = 62 and the black steps after it write nothing.
        const std::uint8_t* dac = headless::palette() + 15;
        if (fadeIn)
            EXPECT_EQ(std::vector<int>(dac, dac + 3), (std::vector<int>{63, 0, 20}));
        else
            EXPECT_EQ(std::vector<int>(dac, dac + 3), (std::vector<int>{1, 0, 0}));
    }
}

TEST_F(PictureTest, EmptyRangeFadesWriteNothingAndDoNotPace) {
    const std::string bytes = filePalette({{9, {10, 20, 30}}, {10, {63, 63, 63}}});
    std::istringstream in(bytes, std::ios::binary);
    Picture p(in, 0);
    // The last two arguments are the first and last entry, so 10 to 9 is empty. Entries 9 and 10
    // both have colour, so a write to either would be logged.
    p.fadeIn(0, 10, 9);
    p.fadeOut(0, 10, 9);
    EXPECT_TRUE(headless::paletteLog().empty());
    EXPECT_EQ(headless::pacedSteps(), 0u);
    EXPECT_EQ(headless::now(), 0u);
}

TEST_F(PictureTest, BlackenWritesBlackToEveryEntry) {
    const std::string bytes = filePalette({{5, {63, 0, 20}}});
    std::istringstream in(bytes, std::ios::binary);
    Picture p(in, 0);
    p.fadeIn(0, 0, 255);
    // Drops the writes of the fade-in, so that the log holds those of blackenPalette alone.
    headless::clearPaletteLog();
    p.blackenPalette();
    // Must hold before the loop indexes the log. Unlike the fades, blackenPalette writes entries
    // that are black already, in order from 0 to 255.
    ASSERT_EQ(headless::paletteLog().size(), 256u);
    for (int i = 0; i < 256; ++i) {
        const headless::PaletteWrite& w = headless::paletteLog()[static_cast<std::size_t>(i)];
        EXPECT_EQ(w.index, i);
        EXPECT_EQ(w.red | w.green | w.blue, 0);
    }
}

}  // namespace

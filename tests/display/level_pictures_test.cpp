#include "display/level_pictures.h"

#include "platform/headless/headless.h"
#include "reset.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

class LevelPicturesTest : public ::testing::Test {
protected:
    void SetUp() override { fixtures::resetGlobals(); }
};

TEST_F(LevelPicturesTest, LevelsPastTheEndUseTheLevelPicturesAgainInTurn) {
    struct Case {
        std::int16_t level;
        std::int32_t count;
        std::int16_t picture;
    };
    const Case cases[] = {
        // Twelve pictures: levels 1..9 show pictures 3 to 11, then 3, 4, ... again.
        {1, 12, 3},
        {9, 12, 11},
        {10, 12, 3},
        {11, 12, 4},
        {18, 12, 11},
        {19, 12, 3},
        // The default set of 27.
        {24, 27, 26},
        {25, 27, 3},
        {26, 27, 4},
        // One level picture only.
        {1, 4, 3},
        {2, 4, 3},
        {40, 4, 3},
        // Thirteen: level 10 still has its own.
        {10, 13, 12},
        {11, 13, 3},
        // No level picture at all: n + 2 all the same, past the end.
        {1, 3, 3},
        {10, 3, 12},
        {1, 0, 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(levelPictureNumber(c.level, c.count), c.picture)
            << "level " << c.level << ", " << c.count << " pictures";
}

TEST_F(LevelPicturesTest, CountsWholePicturesAndRewinds) {
    struct Case {
        std::size_t bytes;
        std::int32_t count;
    };
    const Case cases[] = {{0, 0}, {1, 0}, {64767, 0}, {64768, 1}, {12 * 64768, 12}, {12 * 64768 + 5, 12}};
    for (const Case& c : cases) {
        std::istringstream in(std::string(c.bytes, 'x'), std::ios::binary);
        EXPECT_EQ(pictureCount(in), c.count) << c.bytes << " bytes";
        EXPECT_EQ(in.tellg(), 0);
        EXPECT_TRUE(in.good());
    }
}

}  // namespace

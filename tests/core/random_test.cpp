#include "core/random.h"

#include <gtest/gtest.h>

// Values worked out by hand from state = state * 1103515245 + 12345, result
// (state >> 16) & 0x7FFF: the first six draws and the 1000th of each seed.
TEST(Random, KnownSequencesForFixedSeeds) {
    struct Case {
        std::uint32_t seed;
        int first[6];
        int thousandth;
    } cases[] = {
        {1, {16838, 5758, 10113, 17515, 31051, 5627}, 18604},
        {0, {0, 21468, 9988, 22117, 3498, 16927}, 19349},
        {7, {19564, 9806, 10868, 22674, 32531, 3365}, 14131},
        // The state after seed 0's first draw: seed 0's sequence one draw on.
        {12345, {21468, 9988, 22117, 3498, 16927, 16045}, 24472},
        {0xFFFFFFFFu, {15929, 4409, 9862, 26718, 8713, 28226}, 20095},
    };
    for (const Case& c : cases) {
        seedRandom(c.seed);
        for (int want : c.first) EXPECT_EQ(nextRandom(), want) << "seed " << c.seed;
        for (int i = 6; i < 999; ++i) {
            const int r = nextRandom();
            ASSERT_GE(r, 0) << "seed " << c.seed << " draw " << i;
            ASSERT_LE(r, 32767) << "seed " << c.seed << " draw " << i;
        }
        EXPECT_EQ(nextRandom(), c.thousandth) << "seed " << c.seed;
    }
}

TEST(Random, SameSeedSameSequence) {
    seedRandom(12345);
    int a = nextRandom(), b = nextRandom();
    seedRandom(12345);
    EXPECT_EQ(nextRandom(), a);
    EXPECT_EQ(nextRandom(), b);
}

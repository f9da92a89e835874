#include "core/random.h"

#include <gtest/gtest.h>

TEST(Random, KnownSequenceAndRange) {
    seedRandom(1);
    // state = state * 1103515245 + 12345, result (state >> 16) & 0x7FFF
    std::uint32_t s = 1;
    for (int i = 0; i < 1000; ++i) {
        s = s * 1103515245u + 12345u;
        int r = nextRandom();
        ASSERT_EQ(r, static_cast<int>((s >> 16) & 0x7FFF));
        ASSERT_GE(r, 0);
        ASSERT_LE(r, 32767);
    }
    seedRandom(1);
    EXPECT_EQ(nextRandom(), 16838);
}

TEST(Random, SameSeedSameSequence) {
    seedRandom(12345);
    int a = nextRandom(), b = nextRandom();
    seedRandom(12345);
    EXPECT_EQ(nextRandom(), a);
    EXPECT_EQ(nextRandom(), b);
}

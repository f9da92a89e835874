/*
 * Pins down a two-dimensional array whose copies share storage until one of them asks for write
 * access. get reads and keeps the sharing, while at and data give it up first, whatever the caller
 * does with the result. The tests follow this through shareCount and sharesWith; those for bad
 * indexes run in a child process, because such an index ends the program.
 */
#include "core/arr.h"

#include <gtest/gtest.h>

TEST(Arr, NewStorageIsZeroAndUnshared) {
    Arr a(7, 5);
    EXPECT_EQ(a.cols(), 7);
    EXPECT_EQ(a.rows(), 5);
    EXPECT_EQ(a.shareCount(), 1);
    for (std::int16_t x = 0; x < 7; ++x)
        for (std::int16_t y = 0; y < 5; ++y) EXPECT_EQ(a.get(x, y), 0);
    Arr e;
    EXPECT_EQ(e.cols(), 0);
    EXPECT_EQ(e.rows(), 0);
}

TEST(Arr, LayoutIsRowMajor) {
    Arr a(4, 3);
    a.at(2, 1) = 9;
    // Cell (x, y) lies at x + y * cols: with 4 columns, (2, 1) is element 6.
    EXPECT_EQ(a.data()[2 + 1 * 4], 9);
}

TEST(Arr, CopyOnWrite) {
    Arr a(10, 10);
    a.at(3, 4) = 1;
    Arr b(a);
    EXPECT_TRUE(b.sharesWith(a));
    EXPECT_EQ(a.shareCount(), 2);

    EXPECT_EQ(b.get(3, 4), 1);  // get never detaches
    EXPECT_TRUE(b.sharesWith(a));

    b.at(3, 4) = 7;
    EXPECT_FALSE(b.sharesWith(a));
    EXPECT_EQ(a.get(3, 4), 1);
    EXPECT_EQ(b.get(3, 4), 7);
    EXPECT_EQ(a.shareCount(), 1);
    EXPECT_EQ(b.shareCount(), 1);
}

// at returns a reference and cannot know whether it will be written to, so even a discarded read
// costs a copy.
TEST(Arr, ReadingThroughAtDetaches) {
    Arr a(2, 2);
    Arr b;
    b = a;
    EXPECT_EQ(a.shareCount(), 2);
    (void)b.at(0, 0);
    EXPECT_FALSE(b.sharesWith(a));
    Arr c(a);
    (void)c.data();
    EXPECT_FALSE(c.sharesWith(a));
}

TEST(Arr, ResizeClearsAndLeavesSharersAlone) {
    Arr a(3, 3);
    a.at(1, 1) = 5;
    Arr b(a);
    b.resize(4, 2);
    EXPECT_EQ(a.cols(), 3);
    EXPECT_EQ(a.get(1, 1), 5);
    EXPECT_EQ(b.cols(), 4);
    EXPECT_EQ(b.rows(), 2);
    EXPECT_EQ(b.get(1, 1), 0);
    a.resize(3, 3);  // same size still clears
    EXPECT_EQ(a.get(1, 1), 0);
}

TEST(Arr, SelfAndSharedAssignmentChangeNothing) {
    Arr a(3, 3);
    a.at(2, 2) = 4;
    Arr& alias = a;
    // A self-assignment through a reference. With a count of 1, letting go of the old storage
    // before taking the new would lose the 4.
    a = alias;
    EXPECT_EQ(a.get(2, 2), 4);
    EXPECT_EQ(a.shareCount(), 1);
    Arr b(a);
    // b already shares this storage, so the count must stay at 2.
    b = a;
    EXPECT_EQ(a.shareCount(), 2);
    EXPECT_EQ(b.get(2, 2), 4);
}

TEST(Arr, LastSharerFreesDestroyingOthersOnlyCounts) {
    Arr a(2, 2);
    {
        Arr b(a);
        Arr c(a);
        EXPECT_EQ(a.shareCount(), 3);
    }
    EXPECT_EQ(a.shareCount(), 1);
    // On the heap, so that delete picks the moment the sharer goes.
    auto* h = new Arr(a);
    EXPECT_EQ(a.shareCount(), 2);
    delete h;
    EXPECT_EQ(a.shareCount(), 1);
}

struct BadIndex {
    int cols, rows, x, y;
};

class ArrIndex : public ::testing::TestWithParam<BadIndex> {};

TEST_P(ArrIndex, EndsWithMessageAndStatus1) {
    const BadIndex c = GetParam();
    Arr a(static_cast<std::int16_t>(c.cols), static_cast<std::int16_t>(c.rows));
    const auto x = static_cast<std::int16_t>(c.x);
    const auto y = static_cast<std::int16_t>(c.y);
    // The anchors allow nothing else on standard error; the second check looks for the text
    // anywhere in it.
    EXPECT_EXIT((void)a.at(x, y), ::testing::ExitedWithCode(1), "^ Runtime error from Arr : index out of range. \n$");
    EXPECT_EXIT((void)a.get(x, y), ::testing::ExitedWithCode(1), " Runtime error from Arr : index out of range. ");
}

// An empty array has no valid index, not even (0, 0). The others step just past one edge of a 5 by
// 4 array at a time.
INSTANTIATE_TEST_SUITE_P(Cases, ArrIndex,
                         ::testing::Values(BadIndex{0, 0, 0, 0}, BadIndex{5, 4, 5, 0}, BadIndex{5, 4, 0, 4},
                                           BadIndex{5, 4, -1, 0}, BadIndex{5, 4, 0, -1}));

TEST(Arr, LastIndexIsValid) {
    Arr a(5, 4);
    a.at(4, 3) = 2;
    EXPECT_EQ(a.get(4, 3), 2);
}

TEST(Arr, IndexFailureRunsExitTimeCleanUp) {
    // The normal exit: an atexit handler gets to write its mark.
    EXPECT_EXIT(
        {
            std::atexit([] { std::fputs("cleanup ran", stderr); });
            Arr a(1, 1);
            (void)a.get(1, 0);
        },
        ::testing::ExitedWithCode(1), "cleanup ran");
}

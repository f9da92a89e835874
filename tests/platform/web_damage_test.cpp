// The parts of the frame the browser is sent: every changed pixel and little else.
#include "platform/web/web_damage.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

using webdamage::MAX_RECTS;
using webdamage::Rect;
using webdamage::ROW_GAP;

namespace webdamage {
// GoogleTest finds this through argument-dependent lookup, so it has to be in the namespace of
// Rect. A failure then prints a band as 198x3+3+50.
std::ostream& operator<<(std::ostream& os, const Rect& r) {
    return os << r.width << "x" << r.height << "+" << r.x << "+" << r.y;
}
}  // namespace webdamage

namespace {

constexpr int W = 320, H = 200;

struct DamageCase {
    const char* name;
    std::vector<std::pair<int, int>> changed;  // x, y
    std::vector<Rect> want;
};

std::ostream& operator<<(std::ostream& os, const DamageCase& c) { return os << c.name; }

// Both frames start out identical, so the listed pixels are the only differences. Coordinates must
// lie within W by H, as they index the buffer unchecked.
std::vector<Rect> found(const std::vector<std::pair<int, int>>& changed) {
    std::vector<std::uint8_t> was(W * H, 7), now(W * H, 7);
    for (auto [x, y] : changed) now[y * W + x] = 9;
    Rect out[MAX_RECTS];
    const int n = webdamage::changedRects(now.data(), was.data(), W, H, out);
    // Only the first n entries were filled in.
    return {out, out + n};
}

class DamageTable : public ::testing::TestWithParam<DamageCase> {};

TEST_P(DamageTable, GivesTheBandsAroundTheChanges) { EXPECT_EQ(found(GetParam().changed), GetParam().want); }

// In the last case the changes span x from 3 to 200 and rows 50 to 52, so the width is 200 - 3 + 1
// = 198 and the height 3. Rows ROW_GAP apart still join; one row more splits them.
INSTANTIATE_TEST_SUITE_P(
    Frames, DamageTable,
    ::testing::Values(
        DamageCase{"nothing", {}, {}}, DamageCase{"one pixel", {{5, 7}}, {{5, 7, 1, 1}}},
        DamageCase{"the corners", {{0, 0}, {W - 1, H - 1}}, {{0, 0, 1, 1}, {W - 1, H - 1, 1, 1}}},
        DamageCase{"rows close together share a band", {{10, 20}, {40, 20 + ROW_GAP}}, {{10, 20, 31, ROW_GAP + 1}}},
        DamageCase{
            "rows further apart do not", {{10, 20}, {40, 21 + ROW_GAP}}, {{10, 20, 1, 1}, {40, 21 + ROW_GAP, 1, 1}}},
        DamageCase{"a band as wide as its widest row", {{100, 50}, {3, 51}, {200, 52}}, {{3, 50, 198, 3}}}),
    [](const ::testing::TestParamInfo<DamageCase>& i) {
        // GoogleTest refuses spaces in test names, so they become underscores.
        std::string name = i.param.name;
        for (char& c : name)
            if (c == ' ') c = '_';
        return name;
    });

// Past the limit the last band takes in the rest: nothing changed is missed.
TEST(Damage, ManyBandsStillCoverEveryChange) {
    std::vector<std::pair<int, int>> changed;
    // This step is wider than the gap that joins rows, so each changed row would be a band of its
    // own.
    for (int y = 0; y < H; y += ROW_GAP + 2) changed.push_back({(y * 7) % W, y});
    const std::vector<Rect> rects = found(changed);
    ASSERT_EQ(rects.size(), static_cast<std::size_t>(MAX_RECTS));
    for (auto [x, y] : changed) {
        // Zero would be a missed pixel, two an overlap between bands.
        int covering = 0;
        for (const Rect& r : rects) covering += x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
        EXPECT_EQ(covering, 1) << x << "," << y;
    }
    const Rect& last = rects.back();
    EXPECT_EQ(last.y + last.height, changed.back().second + 1);
}

}  // namespace

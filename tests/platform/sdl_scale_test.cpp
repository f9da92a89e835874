// What changed in the frame, found against a brute-force comparison; and where
// a part of the frame lands in the window.
#include "platform/sdl/sdl_scale.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

namespace {

using sdl::Area;
using sdl::ChangeTracker;

using Frame = std::vector<std::uint8_t>;

// Neighbouring pixels differ: a step right within a row adds 7, a row down adds 320 * 7 + 1 =
// 2241, which is 193 modulo 256. A part read one column or row off therefore shows as a wrong
// byte.
Frame busyFrame() {
    Frame f(SCREEN_BYTES);
    for (int i = 0; i < SCREEN_BYTES; ++i)
        f[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i * 7 + i / SCREEN_W);
    return f;
}

// Flips bits by XOR with a constant that is not zero, so each pixel touched once surely differs
// from before, whatever it held. Touched twice, it is back to its old value and counts as
// unchanged.
void change(Frame& f, int x, int y, int w = 1, int h = 1) {
    for (int r = y; r < y + h; ++r)
        for (int c = x; c < x + w; ++c) f[static_cast<std::size_t>(r * SCREEN_W + c)] ^= 0x5A;
}

// Areas are half open: x1 and y1 are the first column and row outside, so {100, 50, 101, 51} holds
// one pixel.
bool inside(const Area& a, int x, int y) { return x >= a.x0 && x < a.x1 && y >= a.y0 && y < a.y1; }

std::string show(const Area& a) {
    // Room for the longest output: four ints of up to 11 characters, five more of punctuation and
    // the final zero make 50.
    char text[64];
    std::snprintf(text, sizeof text, "[%d,%d %d,%d)", a.x0, a.y0, a.x1, a.y1);
    return text;
}

// An edit to the busy frame and what the tracker must then report. With any left true the expected
// list is not looked at, for edits whose exact split into rectangles is the tracker's choice.
struct TrackCase {
    const char* name;
    std::function<void(Frame&)> edit;
    std::vector<Area> expected;  // empty with any: only the general checks
    bool any = true;
};

// GoogleTest finds this by overload and prints the name for a failed parameter; the struct has no
// other printed form.
void PrintTo(const TrackCase& c, std::ostream* os) { *os << c.name; }

class Tracking : public ::testing::TestWithParam<TrackCase> {};

TEST_P(Tracking, CoversEveryChangeTightlyAndCatchesUp) {
    // Runs one edit past a fresh tracker and checks the answer from both sides: no changed pixel
    // is missed, and no rectangle is larger than its changes need or overlaps another. Only then
    // is the exact list compared, where the case gives one.
    const TrackCase& c = GetParam();
    const Frame before = busyFrame();
    Frame after = before;
    c.edit(after);
    ChangeTracker tracker;
    // The result is dropped: this first call only gives the tracker a known picture to compare the
    // next one with.
    tracker.find(before.data());  // the copy now holds before
    const std::vector<Area> areas = tracker.find(after.data());

    // The plain truth the tracker is held to, taken from the two frames alone and not from
    // anything the tracker reports.
    auto changed = [&](int x, int y) {
        const auto i = static_cast<std::size_t>(y * SCREEN_W + x);
        return before[i] != after[i];
    };
    // Walks the whole frame rather than the rectangles, since a missed change lies outside them
    // and could not be found by looking inside.
    for (int y = 0; y < SCREEN_H; ++y)
        for (int x = 0; x < SCREEN_W; ++x)
            if (changed(x, y)) {
                ASSERT_TRUE(std::any_of(areas.begin(), areas.end(), [&](const Area& a) { return inside(a, x, y); }))
                    << c.name << ": (" << x << "," << y << ") changed and is in no rectangle";
            }
    EXPECT_LE(areas.size(), ChangeTracker::MAX_AREAS) << c.name;
    for (std::size_t i = 0; i < areas.size(); ++i) {
        const Area& a = areas[i];
        // Ranges come first, and stop the test when wrong, because the edge loops below read the
        // frames at these coordinates.
        ASSERT_TRUE(a.x0 >= 0 && a.x0 < a.x1 && a.x1 <= SCREEN_W && a.y0 >= 0 && a.y0 < a.y1 && a.y1 <= SCREEN_H)
            << c.name << " " << show(a);
        // Each edge holds a change: nothing unchanged is sent around it.
        bool left = false, right = false, top = false, bottom = false;
        // The first column and the last one, x1 - 1, must each hold a changed pixel somewhere in
        // the rectangle's height; the rows are treated the same way below. An unchanged middle is
        // allowed.
        for (int y = a.y0; y < a.y1; ++y) left = left || changed(a.x0, y), right = right || changed(a.x1 - 1, y);
        for (int x = a.x0; x < a.x1; ++x) top = top || changed(x, a.y0), bottom = bottom || changed(x, a.y1 - 1);
        EXPECT_TRUE(left && right && top && bottom) << c.name << ": loose rectangle " << show(a);
        // Each pair is compared once. Rectangles that only touch pass: one ending at column 24 and
        // one starting there share no pixel.
        for (std::size_t j = i + 1; j < areas.size(); ++j) {
            const Area& b = areas[j];
            EXPECT_FALSE(a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1)
                << c.name << ": " << show(a) << " overlaps " << show(b);
        }
    }
    if (!c.any) {
        // Both lists are sorted by top row, then left column, so the test does not depend on the
        // order in which the tracker reports rectangles.
        std::vector<Area> got = areas, want = c.expected;
        auto order = [](const Area& a, const Area& b) { return std::tie(a.y0, a.x0) < std::tie(b.y0, b.x0); };
        std::sort(got.begin(), got.end(), order);
        std::sort(want.begin(), want.end(), order);
        EXPECT_EQ(got, want) << c.name;
    }
    // The tracker's copy must equal the new frame even where nothing was reported, or later calls
    // would compare with a stale picture.
    EXPECT_TRUE(std::equal(after.begin(), after.end(), tracker.shown())) << c.name << ": the copy caught up";
    EXPECT_TRUE(tracker.find(after.data()).empty()) << c.name << ": nothing is found twice";
}

// One 4x4 rectangle for each top left corner given.
std::vector<Area> sprites(std::initializer_list<std::pair<int, int>> at) {
    std::vector<Area> out;
    for (auto [x, y] : at) out.push_back({x, y, x + 4, y + 4});
    return out;
}

// The four corners and the middle of each side: 316 and 196 are the last places where 4 pixels fit
// in 320 and 200, and 158 and 98 are halfway there.
const std::vector<Area> EDGES =
    sprites({{0, 0}, {158, 0}, {316, 0}, {0, 98}, {316, 98}, {0, 196}, {158, 196}, {316, 196}});

INSTANTIATE_TEST_SUITE_P(
    Frames, Tracking,
    ::testing::Values(
        TrackCase{"Nothing", [](Frame&) {}, {}, false},
        TrackCase{"SinglePixel", [](Frame& f) { change(f, 100, 50); }, {{100, 50, 101, 51}}, false},
        TrackCase{"SpriteAtEachEdgeAndCorner",
                  [](Frame& f) {
                      for (const Area& a : EDGES) change(f, a.x0, a.y0, 4, 4);
                  },
                  EDGES, false},
        TrackCase{"TwoDistantChanges",
                  [](Frame& f) {
                      // The cell ends at column 13 and row 13, far from the other one, so a single
                      // rectangle around both would be wrong here.
                      change(f, 10, 10, 3, 3);
                      change(f, 300, 180, 3, 3);
                  },
                  {{10, 10, 13, 13}, {300, 180, 303, 183}},
                  false},
        TrackCase{"SameRowsFarApart",
                  [](Frame& f) {
                      // These share all four rows, so they can only be told apart by the empty
                      // columns 24 to 249 between them.
                      change(f, 20, 40, 4, 4);
                      change(f, 250, 40, 4, 4);
                  },
                  {{20, 40, 24, 44}, {250, 40, 254, 44}},
                  false},
        TrackCase{"NearChangesShareOne",
                  [](Frame& f) {
                      // Columns 61 to 64 between the two pixels are unchanged, yet one rectangle
                      // is expected: from the lesser corner 60,70 to one past the greater, 66,72.
                      change(f, 60, 70);
                      change(f, 65, 71);
                  },
                  {{60, 70, 66, 72}},
                  false},
        TrackCase{"WholeRow", [](Frame& f) { change(f, 0, 77, SCREEN_W, 1); }, {{0, 77, SCREEN_W, 78}}, false},
        TrackCase{
            "WholeFrame", [](Frame& f) { change(f, 0, 0, SCREEN_W, SCREEN_H); }, {{0, 0, SCREEN_W, SCREEN_H}}, false},
        TrackCase{"DiagonalLine",
                  [](Frame& f) {
                      // The line runs from 0,0 to 298,199, inside the frame, and its slope leaves
                      // no single tight split to expect.
                      for (int i = 0; i < SCREEN_H; ++i) change(f, i * 3 / 2, i);
                  },
                  {},
                  true},
        TrackCase{"ScatteredNoise",
                  [](Frame& f) {
                      // A fixed start makes the noise the same on every run. The shifts skip the
                      // lowest bits, which repeat quickly in a generator of this kind. A pixel hit
                      // twice cancels out, which the checks allow for by comparing the frames.
                      std::uint32_t r = 12345;
                      for (int i = 0; i < 500; ++i) {
                          r = r * 1103515245u + 12345u;
                          change(f, static_cast<int>((r >> 8) % SCREEN_W), static_cast<int>((r >> 20) % SCREEN_H));
                      }
                  },
                  {},
                  true}),
    [](const auto& p) { return std::string(p.param.name); });

// Asking for everything must work on a tracker that has seen no frame, and must also update its
// copy, so that the next find has nothing left to report.
TEST(Tracking, AllTakesTheWholeFrame) {
    ChangeTracker tracker;
    const Frame f = busyFrame();
    const std::vector<Area> areas = tracker.all(f.data());
    EXPECT_EQ(areas, (std::vector<Area>{{0, 0, SCREEN_W, SCREEN_H}}));
    EXPECT_TRUE(std::equal(f.begin(), f.end(), tracker.shown()));
    EXPECT_TRUE(tracker.find(f.data()).empty());
}

// The window pixels of a part of the frame are exactly those whose nearest
// frame pixel lies in it, at any window size.
TEST(Scaling, TargetOfAPartIsWhereItsPixelsLand) {
    struct Size {
        int w, h;
    };
    // First and last pixel, a part in the middle, the whole frame, and a strip one column wide.
    const Area parts[] = {
        {0, 0, 1, 1}, {319, 199, 320, 200}, {100, 50, 137, 91}, {0, 0, SCREEN_W, SCREEN_H}, {5, 7, 6, 200}};
    // An exact fit, bars at the sides, bars above and below, and sizes that do not divide evenly.
    // In the 2x1 window the picture is a single pixel showing frame pixel 0,0, so parts without
    // that pixel must get an empty target.
    for (const Size size : {Size{960, 720}, Size{1000, 720}, Size{960, 900}, Size{321, 200}, Size{2, 1}, Size{333, 277},
                            Size{3840, 2160}}) {
        sdl::Scaler scaler;
        scaler.layout(size.w, size.h);
        const sdl::Viewport v = scaler.viewport();
        for (const Area& a : parts) {
            const sdl::Viewport t = scaler.target(a);
            int wrong = 0;
            for (int y = v.y; y < v.y + v.h; ++y)
                for (int x = v.x; x < v.x + v.w; ++x) {
                    // Division rounds down: at 960x720 window columns 3, 4 and 5 all give 3 * 320
                    // / 960 = 1.
                    const int sx = (x - v.x) * SCREEN_W / v.w, sy = (y - v.y) * SCREEN_H / v.h;
                    const bool inTarget = x >= t.x && x < t.x + t.w && y >= t.y && y < t.y + t.h;
                    if (inTarget != inside(a, sx, sy)) ++wrong;
                }
            EXPECT_EQ(wrong, 0) << size.w << "x" << size.h << " " << show(a);
        }
    }
}

// The source of window pixels is the least part of the frame whose target
// covers those inside the picture: one column or row less on any side
// leaves some out. (A notice's sign is taken away by drawing its source.)
TEST(Scaling, SourceOfWindowPixelsIsTheLeastPartCoveringThem) {
    // True when t contains b; shared edges count as covered.
    const auto covers = [](const sdl::Viewport& t, const sdl::Viewport& b) {
        return t.x <= b.x && t.y <= b.y && t.x + t.w >= b.x + b.w && t.y + t.h >= b.y + b.h;
    };
    // Some boxes stick out of the picture: at 960x720 the one at -50 keeps 50 columns and the one
    // at 955,715 keeps 5x5. In the 333x277 window the box at row 600 misses the picture
    // altogether.
    const sdl::Viewport boxes[] = {
        {0, 0, 1, 1}, {100, 600, 760, 88}, {-50, 10, 100, 5}, {955, 715, 40, 40}, {3, 4, 1, 1}};
    for (auto [w, h] : {std::pair{960, 720}, {1000, 720}, {333, 277}, {321, 200}, {3840, 2160}}) {
        sdl::Scaler scaler;
        scaler.layout(w, h);
        const sdl::Viewport v = scaler.viewport();
        for (const sdl::Viewport& b : boxes) {
            const std::string name =
                std::to_string(w) + "x" + std::to_string(h) + " at " + std::to_string(b.x) + "," + std::to_string(b.y);
            // The box inside the picture.
            const int x0 = std::max(b.x, v.x), y0 = std::max(b.y, v.y);
            // Width or height comes out zero or negative when the box misses the picture, which
            // the test below relies on.
            const sdl::Viewport in{x0, y0, std::min(b.x + b.w, v.x + v.w) - x0, std::min(b.y + b.h, v.y + v.h) - y0};
            // The box goes in unclipped, so source has to cut it to the picture itself. At 960x720
            // the box 3,4 of one pixel lies in frame pixel 1,1 and must give {1, 1, 2, 2}.
            const Area a = scaler.source(b);
            if (in.w <= 0 || in.h <= 0) {
                EXPECT_TRUE(a.x0 >= a.x1 || a.y0 >= a.y1) << name;
                continue;
            }
            EXPECT_TRUE(covers(scaler.target(a), in)) << name << ": " << show(a);
            // Taking one column or row off each side in turn proves the part is the least one;
            // covering alone would also be met by the whole frame.
            for (const Area& less : {Area{a.x0 + 1, a.y0, a.x1, a.y1}, Area{a.x0, a.y0 + 1, a.x1, a.y1},
                                     Area{a.x0, a.y0, a.x1 - 1, a.y1}, Area{a.x0, a.y0, a.x1, a.y1 - 1}})
                EXPECT_FALSE(covers(scaler.target(less), in)) << name << ": " << show(less);
        }
    }
}

// Drawing a part writes its target pixels, and no others.
TEST(Scaling, DrawsAPartAndNothingAround) {
    sdl::Scaler scaler;
    const int w = 1000, h = 720;
    scaler.layout(w, h);
    std::uint32_t colours[256];
    // The factor is odd, so the 256 products differ in their low 24 bits and each index has its
    // own colour. The top byte is 0xFF, so none can equal the 0xDEADBEEF filler.
    for (int i = 0; i < 256; ++i) colours[i] = 0xFF000000u | static_cast<std::uint32_t>(i * 0x010203);
    const Frame f = busyFrame();
    // One row of 17 columns. In this window it lands on columns 110 to 160 and rows 144 to 147,
    // that is 51x4 pixels.
    const Area a{30, 40, 47, 41};
    std::vector<std::uint32_t> target(static_cast<std::size_t>(w) * h, 0xDEADBEEF);
    // The last argument is the length of a target row in bytes, 4 for each pixel, not in pixels.
    scaler.draw(a, f.data(), colours, reinterpret_cast<std::uint8_t*>(target.data()), w * 4);
    const sdl::Viewport v = scaler.viewport(), t = scaler.target(a);
    int wrong = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool inTarget = x >= t.x && x < t.x + t.w && y >= t.y && y < t.y + t.h;
            // The source row must be rounded down before it is multiplied by SCREEN_W: row 145
            // gives 145 * 200 / 720 = 40, then 40 * 320. The formula is used only inside the
            // target, which lies in the picture.
            const std::uint32_t want = inTarget
                                           ? colours[f[static_cast<std::size_t>((y - v.y) * SCREEN_H / v.h * SCREEN_W +
                                                                                (x - v.x) * SCREEN_W / v.w)]]
                                           : 0xDEADBEEF;
            if (target[static_cast<std::size_t>(y) * w + x] != want) ++wrong;
        }
    EXPECT_EQ(wrong, 0);
    // Without this an empty target and a draw that writes nothing would pass.
    EXPECT_GT(t.w * t.h, 0);
}

}  // namespace

#include "field/playfield.h"

#include "field_helpers.h"
#include "field/sprites.h"

#include <gtest/gtest.h>

#include <set>

using namespace fieldtest;

namespace {

// A seed whose first draw is r, found by running the generator backwards.
std::uint32_t seedForFirstDraw(int r) {
    const std::uint32_t a = 1103515245u;
    std::uint32_t inverse = a;
    for (int i = 0; i < 5; ++i) inverse *= 2u - a * inverse;
    const std::uint32_t state = static_cast<std::uint32_t>(r) << 16;
    return (state - 12345u) * inverse;
}

}  // namespace

using PlayfieldTest = TestBoard;

TEST_F(PlayfieldTest, PrepareCoversExactlyTheInteriorWhateverCameBefore) {
    for (std::int16_t x = 0; x < GRID_COLS; ++x)
        for (std::int16_t y = 0; y < GRID_ROWS; ++y) field.at(x, y) = 0xFF;
    field.uncoveredCount = 99;
    auto next = makePicture();
    field.prepare(next.get());

    EXPECT_EQ(field.levelPicture, next.get());
    EXPECT_EQ(field.uncoveredCount, 0);
    EXPECT_EQ(countCells(field, 0xFF), INTERIOR_CELLS);
    EXPECT_EQ(countCells(field, CELL_COVERED), 3066);
    int border = 0;
    for (std::int16_t x = 0; x < GRID_COLS; ++x)
        for (std::int16_t y = 0; y < GRID_ROWS; ++y) {
            const Cell c = field.get(x, y);
            EXPECT_EQ(c, isInteriorCell(x, y) ? CELL_COVERED : 0) << x << "," << y;
            border += c == 0;
        }
    EXPECT_EQ(border, 476);

    struct Case {
        Point cell;
        bool covered;
    };
    for (const Case& c : {Case{{2, 2}, true}, Case{{1, 2}, false}, Case{{2, 1}, false}, Case{{74, 43}, true},
                          Case{{75, 43}, false}, Case{{74, 44}, false}})
        EXPECT_EQ(field.get(c.cell.x, c.cell.y) == CELL_COVERED, c.covered) << c.cell.x << "," << c.cell.y;
}

TEST_F(PlayfieldTest, PrepareFramesThePictureAndCoversOnlyTheCanvas) {
    struct Case {
        int x, y;
        int colour;
    };  // -1: the picture's own pixel
    const Case named[] = {
        {6, 12, -1},
        {313, 195, -1},
        {5, 11, COVER_COLOUR},
        {314, 196, COVER_COLOUR},
        {5, 196, COVER_COLOUR},
        {314, 11, COVER_COLOUR},
        {4, 11, 0},
        {5, 10, 0},
        {315, 196, 0},
        {314, 197, 0},
    };
    for (const Case& c : named) {
        const int want = c.colour < 0 ? patternPixel(c.x, c.y) : c.colour;
        EXPECT_EQ(field.canvas.get(static_cast<std::int16_t>(c.x), static_cast<std::int16_t>(c.y)), want)
            << c.x << "," << c.y;
        EXPECT_EQ(picture->get(static_cast<std::int16_t>(c.x), static_cast<std::int16_t>(c.y)), want)
            << c.x << "," << c.y;
    }
    EXPECT_EQ(field.canvas.get(14, 20), COVER_COLOUR);
    EXPECT_EQ(picture->get(14, 20), patternPixel(14, 20));

    // The whole screen: inside the field the picture keeps its image and the
    // canvas is covered over the interior; a ring of the cover colour; 0 outside.
    int wrong = 0;
    for (int x = 0; x < SCREEN_W; ++x)
        for (int y = 0; y < SCREEN_H; ++y) {
            const bool inside = x >= 6 && x < 314 && y >= 12 && y < 196;
            const bool ring = !inside && x >= 5 && x < 315 && y >= 11 && y < 197;
            const int framed = inside ? patternPixel(x, y) : ring ? COVER_COLOUR : 0;
            const bool covered = inside && isInteriorCell((x - 6) / 4, (y - 12) / 4);
            const auto px = static_cast<std::int16_t>(x), py = static_cast<std::int16_t>(y);
            wrong += picture->get(px, py) != framed;
            wrong += field.canvas.get(px, py) != (covered ? COVER_COLOUR : framed);
        }
    EXPECT_EQ(wrong, 0);
    EXPECT_FALSE(field.canvas.sharesWith(*picture));
    EXPECT_EQ(std::vector<std::uint8_t>(field.canvas.paletteBytes(), field.canvas.paletteBytes() + 768),
              std::vector<std::uint8_t>(picture->paletteBytes(), picture->paletteBytes() + 768));
}

TEST_F(PlayfieldTest, ShowDrawsTheCanvasUnderABlackPaletteThenFadesItIn) {
    field.show();
    int wrong = 0;
    for (std::int16_t x = 0; x < SCREEN_W; ++x)
        for (std::int16_t y = 0; y < SCREEN_H; ++y) wrong += screenAt(x, y) != field.canvas.get(x, y);
    EXPECT_EQ(wrong, 0);
    const auto& log = headless::paletteLog();
    ASSERT_GE(log.size(), 256u);
    for (int i = 0; i < 256; ++i) {
        EXPECT_EQ(log[static_cast<std::size_t>(i)].index, i);
        EXPECT_EQ(log[static_cast<std::size_t>(i)].red | log[static_cast<std::size_t>(i)].green |
                      log[static_cast<std::size_t>(i)].blue,
                  0);
    }
    EXPECT_EQ(std::vector<std::uint8_t>(headless::palette(), headless::palette() + 768),
              std::vector<std::uint8_t>(field.canvas.paletteBytes(), field.canvas.paletteBytes() + 768));
    EXPECT_EQ(headless::pacedSteps(), 66u);
}

TEST_F(PlayfieldTest, CellOperationsKeepCanvasAndScreenApart) {
    const Point cell(10, 10);
    field.show();

    field.paintCell(cell, 9);
    EXPECT_TRUE(canvasBlockIs(field, cell, 9));
    EXPECT_TRUE(screenBlockIs(cell, COVER_COLOUR));

    field.fillCellOnScreen(cell, 8);
    EXPECT_TRUE(screenBlockIs(cell, 8));
    EXPECT_TRUE(canvasBlockIs(field, cell, 9));

    field.redrawCell(cell);
    EXPECT_TRUE(screenBlockIs(cell, 9));

    field.uncoverCell(cell);
    const Scene once(field);
    field.uncoverCell(cell);
    EXPECT_TRUE(Scene(field) == once);
    EXPECT_TRUE(canvasShowsPicture(field, cell));
    EXPECT_TRUE(screenShowsCanvas(field, cell));
    EXPECT_TRUE(canvasBlockIs(field, Point(11, 10), COVER_COLOUR));
}

TEST_F(PlayfieldTest, DrawSpriteDrawsEveryPixelColourZeroIncluded) {
    const Point cell(20, 7);
    field.fillCellOnScreen(cell, 9);
    field.drawSprite(cell, 4, 4, SEA_BALL_SPRITE);
    EXPECT_TRUE(screenShowsSprite(cell, SEA_BALL_SPRITE));
    EXPECT_EQ(screenAt(cellPixel(cell).x + 1, cellPixel(cell).y + 1), 0);
    EXPECT_TRUE(canvasBlockIs(field, cell, COVER_COLOUR));
}

TEST(RandomBelow, ScalesTheNextDrawAndStaysInRange) {
    // n * r / 32768 worked out by hand for the first draw r of each seed.
    struct Case {
        std::uint32_t seed;
        std::int16_t n;
        std::int16_t want;
    } cases[] = {
        // r = 16838
        {1, 1, 0},
        {1, 2, 1},
        {1, 46, 23},
        {1, 77, 39},
        {1, 3066, 1575},
        {1, 32767, 16837},
        // r = 19564
        {7, 2, 1},
        {7, 46, 27},
        {7, 77, 45},
        {7, 3066, 1830},
        // r = 15929
        {0xFFFFFFFFu, 2, 0},
        {0xFFFFFFFFu, 77, 37},
        {0xFFFFFFFFu, 32767, 15928},
        // The smallest and the largest draw, 0 and 32767.
        {0, 2, 0},
        {0, 32767, 0},
        {seedForFirstDraw(32767), 77, 76},
        {seedForFirstDraw(32767), 1, 0},
    };
    for (const Case& c : cases) {
        seedRandom(c.seed);
        EXPECT_EQ(randomBelow(c.n), c.want) << "seed " << c.seed << ", n " << c.n;
    }
    for (std::int16_t n : {1, 2, 46, 77, 3066, 32767}) {
        for (std::uint32_t seed = 0; seed < 200; ++seed) {
            seedRandom(seed);
            const std::int16_t got = randomBelow(n);
            EXPECT_GE(got, 0);
            EXPECT_LT(got, n);
        }
    }
}

TEST(RandomDiagonalVelocity, DrawsXThenYAndNeverZero) {
    // x from the first draw, y from the second: +1 for a draw of 16384 or more.
    struct Case {
        std::uint32_t seed;
        Point v;
    } cases[] = {
        {0, {-1, 1}},    // draws 0, 21468
        {1, {1, -1}},    // 16838, 5758
        {17, {1, 1}},    // 24107, 16552
        {18, {-1, -1}},  // 8177, 842
    };
    for (const Case& c : cases) {
        seedRandom(c.seed);
        EXPECT_EQ(randomDiagonalVelocity(), c.v) << "seed " << c.seed;
    }
    std::set<std::pair<int, int>> seen;
    for (std::uint32_t seed = 0; seed < 100; ++seed) {
        seedRandom(seed);
        const Point v = randomDiagonalVelocity();
        EXPECT_TRUE((v.x == 1 || v.x == -1) && (v.y == 1 || v.y == -1)) << v.x << "," << v.y;
        seen.insert({v.x, v.y});
    }
    EXPECT_EQ(seen.size(), 4u);
}

TEST_F(PlayfieldTest, RandomCellsDrawRowThenColumnUntilTheCellQualifies) {
    // The player on a border cell and on an interior cell.
    field.at(30, 0) |= CELL_PLAYER;
    field.at(40, 20) |= CELL_PLAYER;
    // Ball and trail flags are no obstacle.
    field.at(0, 10) |= CELL_LAND_BALL;
    field.at(40, 21) |= CELL_SEA_BALL | CELL_TRAIL;

    // Worked out by hand: the cell each seed gives, and the draw that comes
    // next, which tells how many draws the search took.
    struct Case {
        std::uint32_t seed;
        Point land;
        int afterLand;
        Point sea;
        int afterSea;
    } cases[] = {
        // Land after seven interior cells; the first draw, (13, 23), is sea.
        {1, {41, 45}, 25089, {13, 23}, 10113},
        // The first draw is the player's border cell (30, 0): taken by neither.
        {109, {67, 44}, 24028, {28, 33}, 24918},
        // The first draw is the land ball's cell (0, 10): land takes it.
        {1207, {0, 10}, 30680, {13, 43}, 790},
        // The first draw is the sea ball's trail cell (40, 21): sea takes it.
        {1548, {0, 27}, 507, {40, 21}, 8021},
        // The first draw is the player's interior cell (40, 20): sea draws again.
        {6308, {20, 1}, 6336, {66, 23}, 8130},
    };
    for (const Case& c : cases) {
        seedRandom(c.seed);
        EXPECT_EQ(field.randomLandCell(), c.land) << "seed " << c.seed;
        EXPECT_EQ(nextRandom(), c.afterLand) << "seed " << c.seed;
        seedRandom(c.seed);
        EXPECT_EQ(field.randomSeaCell(), c.sea) << "seed " << c.seed;
        EXPECT_EQ(nextRandom(), c.afterSea) << "seed " << c.seed;
    }

    std::set<std::pair<int, int>> land;
    for (std::uint32_t seed = 0; seed < 3000; ++seed) {
        seedRandom(seed);
        const Point l = field.randomLandCell();
        EXPECT_FALSE(isInteriorCell(l.x, l.y));
        EXPECT_FALSE(l == Point(30, 0));
        land.insert({l.x, l.y});

        seedRandom(seed);
        const Point s = field.randomSeaCell();
        EXPECT_TRUE(isInteriorCell(s.x, s.y));
        EXPECT_FALSE(s == Point(40, 20));
    }
    // Any border cell can come up, the one with a ball included.
    EXPECT_GT(land.size(), 400u);
    EXPECT_TRUE(land.count({0, 10}));
}

TEST_F(PlayfieldTest, CellOutsideTheGridEndsTheProgramWithTheIndexMessage) {
    const char* message = "Runtime error from Arr : index out of range";
    EXPECT_EXIT((void)field.at(GRID_COLS, 0), ::testing::ExitedWithCode(1), message);
    EXPECT_EXIT((void)field.at(0, -1), ::testing::ExitedWithCode(1), message);
    // A cell block past the canvas ends the same way, never drawing outside.
    EXPECT_EXIT(field.paintCell(Point(GRID_COLS + 2, 0), 1), ::testing::ExitedWithCode(1), message);
}

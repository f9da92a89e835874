#include "display/font.h"

#include "core/keyboard.h"
#include "display/screen.h"
#include "platform/platform.h"

namespace {

// A glyph as eight rows of eight characters, "#" ink and "." background.
// Anything else, a wrong length or ink in the bottom row fails the build.
consteval GlyphBlock G(const char (&rows)[GLYPH_BYTES + 1]) {
    GlyphBlock block{};
    for (int i = 0; i < GLYPH_BYTES; ++i) {
        if (rows[i] == '#') {
            if (i >= 56) throw "the bottom row of a glyph stays empty";
            block[i] = 1;
        } else if (rows[i] != '.') {
            throw "glyph rows hold only '#' and '.'";
        }
    }
    if (rows[GLYPH_BYTES] != '\0') throw "a glyph is 64 characters";
    return block;
}

// Cursor frame f: a solid block from row f down to the bottom of the cell.
consteval GlyphBlock frameBlock(int f) {
    GlyphBlock block{};
    const auto ink = static_cast<std::uint8_t>(f < 7 ? f + 1 : 7);
    for (int i = 8 * f; i < GLYPH_BYTES; ++i) block[i] = ink;
    return block;
}

constexpr GlyphBlock BLANK{};

// Letters are seven columns wide with two-pixel stems and one-pixel bars
// (the screen's tall pixels even them out), seven rows high; the eighth
// column and row stay empty.
consteval std::array<GlyphBlock, GLYPH_BLOCKS> buildGlyphTable() {
    return {{
        BLANK,  // space
        G("...##..."  // !
          "...##..."
          "...##..."
          "...##..."
          "........"
          "...##..."
          "...##..."
          "........"),
        G(".##.##.."  // "
          ".##.##.."
          ".#..#..."
          "........"
          "........"
          "........"
          "........"
          "........"),
        G(".##.##.."  // #
          ".##.##.."
          "#######."
          ".##.##.."
          "#######."
          ".##.##.."
          ".##.##.."
          "........"),
        G("...#...."  // $
          ".######."
          "##.#...."
          ".#####.."
          "...#.##."
          "######.."
          "...#...."
          "........"),
        G("##...##."  // %
          "##..##.."
          "...##..."
          "..##...."
          ".##....."
          "##..##.."
          "#...##.."
          "........"),
        BLANK,  // & is not in the font
        G("...##..."  // '
          "...##..."
          "..##...."
          "........"
          "........"
          "........"
          "........"
          "........"),
        G("....##.."  // (
          "...##..."
          "..##...."
          "..##...."
          "..##...."
          "...##..."
          "....##.."
          "........"),
        G("..##...."  // )
          "...##..."
          "....##.."
          "....##.."
          "....##.."
          "...##..."
          "..##...."
          "........"),
        G("........"  // *
          ".##.##.."
          "..###..."
          "#######."
          "..###..."
          ".##.##.."
          "........"
          "........"),
        G("........"  // +
          "...##..."
          "...##..."
          ".######."
          "...##..."
          "...##..."
          "........"
          "........"),
        G("........"  // ,
          "........"
          "........"
          "........"
          "...##..."
          "...##..."
          "..##...."
          "........"),
        G("........"  // -
          "........"
          "........"
          ".######."
          "........"
          "........"
          "........"
          "........"),
        G("........"  // .  (the name entry's placeholder)
          "........"
          "........"
          "........"
          "...##..."
          "...##..."
          "........"
          "........"),
        G(".....##."  // /
          ".....##."
          "....##.."
          "...##..."
          "..##...."
          ".##....."
          ".##....."
          "........"),
        G(".#####.."  // 0
          "##...##."
          "##..###."
          "##.#.##."
          "###..##."
          "##...##."
          ".#####.."
          "........"),
        G("..##...."  // 1
          ".###...."
          "####...."
          "..##...."
          "..##...."
          "..##...."
          "######.."
          "........"),
        G(".#####.."  // 2
          "##...##."
          ".....##."
          "..####.."
          ".##....."
          "##......"
          "#######."
          "........"),
        G(".#####.."  // 3
          "##...##."
          ".....##."
          "..####.."
          ".....##."
          "##...##."
          ".#####.."
          "........"),
        G("...###.."  // 4
          "..####.."
          ".##.##.."
          "##..##.."
          "#######."
          "....##.."
          "....##.."
          "........"),
        G("#######."  // 5
          "##......"
          "######.."
          ".....##."
          ".....##."
          "##...##."
          ".#####.."
          "........"),
        G("..####.."  // 6
          ".##....."
          "##......"
          "######.."
          "##...##."
          "##...##."
          ".#####.."
          "........"),
        G("#######."  // 7
          "##...##."
          "....##.."
          "...##..."
          "..##...."
          "..##...."
          "..##...."
          "........"),
        G(".#####.."  // 8
          "##...##."
          "##...##."
          ".#####.."
          "##...##."
          "##...##."
          ".#####.."
          "........"),
        G(".#####.."  // 9
          "##...##."
          "##...##."
          ".######."
          ".....##."
          "....##.."
          ".####..."
          "........"),
        G("........"  // :
          "...##..."
          "...##..."
          "........"
          "...##..."
          "...##..."
          "........"
          "........"),
        G("........"  // ;
          "...##..."
          "...##..."
          "........"
          "...##..."
          "...##..."
          "..##...."
          "........"),
        G("....##.."  // <
          "...##..."
          "..##...."
          ".##....."
          "..##...."
          "...##..."
          "....##.."
          "........"),
        G("........"  // =
          "........"
          ".######."
          "........"
          ".######."
          "........"
          "........"
          "........"),
        G(".##....."  // >
          "..##...."
          "...##..."
          "....##.."
          "...##..."
          "..##...."
          ".##....."
          "........"),
        G(".#####.."  // ?
          "##...##."
          ".....##."
          "...###.."
          "...##..."
          "........"
          "...##..."
          "........"),
        G(".#####.."  // @
          "##...##."
          "##.####."
          "##.#.##."
          "##.####."
          "##......"
          ".#####.."
          "........"),
        G("..###..."  // A
          ".##.##.."
          "##...##."
          "##...##."
          "#######."
          "##...##."
          "##...##."
          "........"),
        G("######.."  // B
          "##...##."
          "##...##."
          "######.."
          "##...##."
          "##...##."
          "######.."
          "........"),
        G(".#####.."  // C
          "##...##."
          "##......"
          "##......"
          "##......"
          "##...##."
          ".#####.."
          "........"),
        G("#####..."  // D
          "##..##.."
          "##...##."
          "##...##."
          "##...##."
          "##..##.."
          "#####..."
          "........"),
        G("#######."  // E
          "##......"
          "##......"
          "#####..."
          "##......"
          "##......"
          "#######."
          "........"),
        G("#######."  // F
          "##......"
          "##......"
          "#####..."
          "##......"
          "##......"
          "##......"
          "........"),
        G(".#####.."  // G
          "##...##."
          "##......"
          "##.####."
          "##...##."
          "##...##."
          ".#####.."
          "........"),
        G("##...##."  // H
          "##...##."
          "##...##."
          "#######."
          "##...##."
          "##...##."
          "##...##."
          "........"),
        G(".####..."  // I
          "..##...."
          "..##...."
          "..##...."
          "..##...."
          "..##...."
          ".####..."
          "........"),
        G("....###."  // J
          ".....##."
          ".....##."
          ".....##."
          "##...##."
          "##...##."
          ".#####.."
          "........"),
        G("##...##."  // K
          "##..##.."
          "##.##..."
          "####...."
          "##.##..."
          "##..##.."
          "##...##."
          "........"),
        G("##......"  // L
          "##......"
          "##......"
          "##......"
          "##......"
          "##......"
          "#######."
          "........"),
        G("##...##."  // M
          "###.###."
          "#######."
          "##.#.##."
          "##...##."
          "##...##."
          "##...##."
          "........"),
        G("##...##."  // N
          "###..##."
          "####.##."
          "##.####."
          "##..###."
          "##...##."
          "##...##."
          "........"),
        G(".#####.."  // O
          "##...##."
          "##...##."
          "##...##."
          "##...##."
          "##...##."
          ".#####.."
          "........"),
        G("######.."  // P
          "##...##."
          "##...##."
          "######.."
          "##......"
          "##......"
          "##......"
          "........"),
        G(".#####.."  // Q
          "##...##."
          "##...##."
          "##...##."
          "##.#.##."
          "##..##.."
          ".###.##."
          "........"),
        G("######.."  // R
          "##...##."
          "##...##."
          "######.."
          "##.##..."
          "##..##.."
          "##...##."
          "........"),
        G(".#####.."  // S
          "##...##."
          "##......"
          ".#####.."
          ".....##."
          "##...##."
          ".#####.."
          "........"),
        G("######.."  // T
          "..##...."
          "..##...."
          "..##...."
          "..##...."
          "..##...."
          "..##...."
          "........"),
        G("##...##."  // U
          "##...##."
          "##...##."
          "##...##."
          "##...##."
          "##...##."
          ".#####.."
          "........"),
        G("##...##."  // V
          "##...##."
          "##...##."
          "##...##."
          ".##.##.."
          "..###..."
          "...#...."
          "........"),
        G("##...##."  // W
          "##...##."
          "##...##."
          "##.#.##."
          "#######."
          "###.###."
          "##...##."
          "........"),
        G("##...##."  // X
          "##...##."
          ".##.##.."
          "..###..."
          ".##.##.."
          "##...##."
          "##...##."
          "........"),
        G("##..##.."  // Y
          "##..##.."
          "##..##.."
          ".####..."
          "..##...."
          "..##...."
          "..##...."
          "........"),
        G("#######."  // Z
          ".....##."
          "....##.."
          "...##..."
          "..##...."
          ".##....."
          "#######."
          "........"),
        frameBlock(0),  // [
        frameBlock(1),  // backslash
        frameBlock(2),  // ]
        frameBlock(3),  // ^
        frameBlock(4),  // _
        frameBlock(5),
        frameBlock(6),
        frameBlock(7),
    }};
}

// Where the animation stands; a later entry carries on from here.
std::int8_t cursorDir = 1;
std::int8_t cursorFrame = 0;
std::int16_t cursorCount = 0;

constexpr KeyWord KEY_NONE = 0;
constexpr char PLACEHOLDER = '.';
constexpr std::uint8_t TEXT_COLOUR = 1;

std::int16_t cellX(std::int16_t column, std::int16_t i) {
    return static_cast<std::int16_t>(CHAR_PITCH * column + CHAR_PITCH * i);
}

}  // namespace

constinit const std::array<GlyphBlock, GLYPH_BLOCKS> glyphTable = buildGlyphTable();

std::uint8_t glyphIndex(std::uint8_t c) {
    const auto g = static_cast<std::uint8_t>(c & 0x5F);
    return g >= 32 ? static_cast<std::uint8_t>(g - 32) : g;
}

void drawGlyph(std::int16_t x, std::int16_t y, const GlyphBlock& block, std::uint8_t colour) {
    for (std::int16_t r = 0; r < 8; ++r)
        for (std::int16_t c = 0; c < 8; ++c)
            putPixel(static_cast<std::int16_t>(x + c), static_cast<std::int16_t>(y + r),
                     block[static_cast<std::size_t>(8 * r + c)] != 0 ? colour : 0);
}

void drawChar(std::int16_t x, std::int16_t y, char c, std::uint8_t colour) {
    drawGlyph(x, y, glyphTable[glyphIndex(static_cast<std::uint8_t>(c))], colour);
}

void drawText(std::int16_t x, std::int16_t y, const char* text, std::uint8_t colour) {
    for (std::int16_t i = 0; text[i] != '\0'; ++i)
        drawChar(static_cast<std::int16_t>(x + CHAR_PITCH * i), y, text[i], colour);
}

void cursorTick(std::int16_t x, std::int16_t y) {
    const std::int16_t n = cursorCount;
    ++cursorCount;
    if (n < CURSOR_STEP_CALLS - 1) return;
    if (cursorDir == -1 && cursorFrame > 0) --cursorFrame;
    if (cursorDir == 1 && cursorFrame < 8) ++cursorFrame;
    if (cursorFrame == 0) cursorDir = 1;
    if (cursorFrame == 7) cursorDir = -1;
    drawGlyph(x, y, glyphTable[static_cast<std::size_t>(CURSOR_BLOCK + cursorFrame)],
              TEXT_COLOUR);
    cursorCount = 0;
}

char* enterName(std::int16_t column, std::int16_t y, char* buffer, std::int16_t maxLen) {
    // A negative length would put the terminator before the buffer.
    if (maxLen < 0) maxLen = 0;
    for (std::int16_t i = 0; i < maxLen; ++i) {
        drawChar(cellX(column, i), y, PLACEHOLDER, TEXT_COLOUR);
        buffer[i] = 0;
    }
    std::int16_t pos = 0;
    for (;;) {
        const KeyWord k = pollKey();
        if (k == KEY_ENTER || k == KEY_ESC) break;
        if (k == KEY_NONE) {
            cursorTick(cellX(column, pos), y);
            // Paces the cursor and leaves the machine idle between keys.
            platform::sleepMs(1);
        } else if (k == KEY_BACKSPACE) {
            drawChar(cellX(column, pos), y, PLACEHOLDER, TEXT_COLOUR);
            buffer[pos] = 0;
            if (pos > 0) {
                --pos;
                buffer[pos] = 0;
            }
        } else if ((k & 0xFF) == 0) {
            cursorTick(cellX(column, pos), y);
        } else {
            const auto c = static_cast<char>(k & 0xFF);
            buffer[pos] = c;
            drawChar(cellX(column, pos), y, c, TEXT_COLOUR);
            if (pos < maxLen) ++pos;
            cursorTick(cellX(column, pos), y);
        }
    }
    drawChar(cellX(column, pos), y, PLACEHOLDER, TEXT_COLOUR);
    buffer[maxLen] = 0;
    return buffer;
}

void resetCursorForTests() {
    cursorDir = 1;
    cursorFrame = 0;
    cursorCount = 0;
}

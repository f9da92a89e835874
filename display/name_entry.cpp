#include "display/name_entry.h"

#include "core/keyboard.h"
#include "display/font.h"
#include "platform/platform.h"

namespace {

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

// The field being filled; the cursor stands in cell pos.
struct Field {
    std::int16_t column;
    std::int16_t y;
    char* buffer;
    std::int16_t maxLen;
    std::int16_t pos = 0;

    void show(std::int16_t i, char c) const { drawChar(cellX(column, i), y, c, TEXT_COLOUR); }
    void tickCursor() const { cursorTick(cellX(column, pos), y); }
};

// A key other than Enter and Esc: Backspace deletes, a key without a
// character only moves the cursor's animation on, any other is typed.
void takeKey(Field& f, KeyWord k) {
    if (k == KEY_BACKSPACE) {
        f.show(f.pos, PLACEHOLDER);
        f.buffer[f.pos] = 0;
        if (f.pos > 0) {
            --f.pos;
            f.buffer[f.pos] = 0;
        }
    } else if ((k & 0xFF) == 0) {
        f.tickCursor();
    } else {
        const auto c = static_cast<char>(k & 0xFF);
        f.buffer[f.pos] = c;
        f.show(f.pos, c);
        if (f.pos < f.maxLen) ++f.pos;
        f.tickCursor();
    }
}

}  // namespace

void cursorTick(std::int16_t x, std::int16_t y) {
    const std::int16_t n = cursorCount;
    ++cursorCount;
    if (n < CURSOR_STEP_CALLS - 1) return;
    if (cursorDir == -1 && cursorFrame > 0) --cursorFrame;
    if (cursorDir == 1 && cursorFrame < 8) ++cursorFrame;
    if (cursorFrame == 0) cursorDir = 1;
    if (cursorFrame == 7) cursorDir = -1;
    drawGlyph(x, y, glyphTable[static_cast<std::size_t>(CURSOR_BLOCK + cursorFrame)], TEXT_COLOUR);
    cursorCount = 0;
}

char* enterName(std::int16_t column, std::int16_t y, char* buffer, std::int16_t maxLen) {
    // A negative length would put the terminator before the buffer.
    if (maxLen < 0) maxLen = 0;
    Field field{column, y, buffer, maxLen};
    for (std::int16_t i = 0; i < maxLen; ++i) {
        field.show(i, PLACEHOLDER);
        buffer[i] = 0;
    }
    for (;;) {
        const KeyWord k = pollKey();
        if (k == KEY_ENTER || k == KEY_ESC) break;
        if (k == KEY_NONE) {
            field.tickCursor();
            // Paces the cursor and leaves the machine idle between keys.
            platform::sleepMs(1);
        } else {
            takeKey(field, k);
        }
    }
    field.show(field.pos, PLACEHOLDER);
    buffer[maxLen] = 0;
    return buffer;
}

void resetCursorForTests() {
    cursorDir = 1;
    cursorFrame = 0;
    cursorCount = 0;
}

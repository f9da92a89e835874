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

}  // namespace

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

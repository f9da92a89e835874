/*
 * Paints the gauges and the status line straight to the screen, keeping just enough state to know
 * what to paint next. A Gauge takes a value through setValue and shows it at the next update,
 * which adds rows below those already filled; reset puts the empty bar back. The StatusLine erases
 * a part of the top band before writing to it, and remembers when a message was shown so that
 * expireMessage, called with the same clock, can take it away.
 */
#include "display/hud.h"

#include "display/font.h"
#include "display/screen.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr std::uint8_t COLOUR_BLACK = 0;
constexpr std::uint8_t COLOUR_MARK = 1;
constexpr std::uint8_t COLOUR_SCORE = 1;
constexpr std::uint8_t COLOUR_GAUGE = 2;
constexpr std::uint8_t COLOUR_FILL = 4;
constexpr std::uint8_t COLOUR_MESSAGE = 5;

constexpr std::int16_t BAND_ROWS = 8;
constexpr std::int16_t LIVES_X = 0;
constexpr std::int16_t LIVES_W = 42;
constexpr std::int16_t LIVES_FIRST_X = 10;
constexpr std::int16_t LIVES_STEP = 6;
constexpr std::int16_t LIVES_SHOWN_MAX = 7;
constexpr std::int16_t SCORE_X = 42;
constexpr std::int16_t SCORE_W = 100;
constexpr std::int16_t SCORE_TEXT_X = 55;
constexpr std::int16_t MESSAGE_X = 150;
constexpr std::int16_t MESSAGE_W = 170;

void eraseBand(std::int16_t x, std::int16_t w) {
    for (std::int16_t r = 0; r < BAND_ROWS; ++r) hLine(x, r, w, COLOUR_BLACK);
}

// A row number in the bar from a value in rows, fraction dropped, kept within
// 0..length so that odd values never paint outside the bar.
std::int16_t rowWithin(double rows, std::int16_t length) {
    // Written as a negated test so that a NaN also gives row 0.
    if (!(rows > 0)) return 0;
    if (rows >= length) return length;
    return static_cast<std::int16_t>(rows);
}

}  // namespace

// The scale is fixed here, so rows must not be 0: a full value of 100 over 50 rows makes 2 units
// per pixel.
Gauge::Gauge(std::int16_t left, std::int16_t top, std::int16_t rows, std::int16_t columns, double full, double marker)
    : x(left),
      y(top),
      length(rows),
      width(columns),
      maximum(full),
      value(0),
      mark(marker),
      unitsPerPixel(full / rows),
      lastDrawn(0) {}

void Gauge::paintRow(std::int16_t row, std::uint8_t colour) const {
    hLine(x, static_cast<std::int16_t>(y + row), width, colour);
}

void Gauge::reset() {
    for (std::int16_t i = 0; i < length; ++i) paintRow(i, COLOUR_GAUGE);
    if (mark != 0) {
        const double m = mark / unitsPerPixel;
        // The marker covers at least two rows: with m = 10 rows 10 and 11, with m = 10.5 also row
        // 12.
        for (std::int16_t i = rowWithin(m, length); i < length && i < m + 2; ++i) paintRow(i, COLOUR_MARK);
    }
}

void Gauge::setValue(double v) { value = v; }

void Gauge::update() {
    // A lower value starts the fill again from the top row; rows painted further down stay until
    // reset.
    if (value < lastDrawn) lastDrawn = 0;
    // At 2 units per pixel, going from 10 to 15 paints rows 5, 6 and 7, as a partly reached row is
    // painted whole.
    for (std::int16_t i = rowWithin(lastDrawn / unitsPerPixel, length); value / unitsPerPixel > i && i < length; ++i)
        paintRow(i, COLOUR_FILL);
    lastDrawn = value;
}

void StatusLine::showLives(std::int16_t lives) {
    eraseBand(LIVES_X, LIVES_W);
    for (std::int16_t k = 0; k < lives && k < LIVES_SHOWN_MAX; ++k) {
        const auto left = static_cast<std::int16_t>(LIVES_FIRST_X + LIVES_STEP * k);
        for (std::int16_t j = 0; j < LIVES_SQUARE_SIZE; ++j)
            for (std::int16_t i = 0; i < LIVES_SQUARE_SIZE; ++i)
                putPixel(static_cast<std::int16_t>(left + i), j, LIVES_SQUARE[i + LIVES_SQUARE_SIZE * j]);
    }
}

void StatusLine::showScore(std::int32_t score) {
    char text[16];
    // The fixed width of 8 pads with blanks on the left, so the last digit stays in the same
    // column as the score grows.
    std::snprintf(text, sizeof text, "%8ld", static_cast<long>(score));
    eraseBand(SCORE_X, SCORE_W);
    drawText(SCORE_TEXT_X, 0, text, COLOUR_SCORE);
}

void StatusLine::showMessage(std::int32_t time, const char* text) {
    messageTime = time;
    messageCleared = 0;
    eraseBand(MESSAGE_X, MESSAGE_W);
    const auto n = static_cast<std::int32_t>(std::strlen(text));
    // Ten characters start at column 230. Up to 18 fit in the erased band.
    drawText(static_cast<std::int16_t>(SCREEN_W - CHAR_PITCH * n), 0, text, COLOUR_MESSAGE);
}

void StatusLine::clearMessage() {
    messageCleared = 1;
    eraseBand(MESSAGE_X, MESSAGE_W);
}

void StatusLine::expireMessage(std::int32_t now) {
    // The caller's clock may have started again: the difference wraps, as a
    // 32-bit subtraction does.
    const auto d = static_cast<std::int32_t>(static_cast<std::uint32_t>(now) - static_cast<std::uint32_t>(messageTime));
    // A message shown at 1000 still stands at 2500 and goes at 2501. The flag keeps later calls
    // from erasing the band again.
    if (d > MESSAGE_TIME && messageCleared == 0) clearMessage();
}

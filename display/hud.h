// The head-up display of a level: the two gauge bars at the screen's edges and
// the status line along the top eight rows (lives, score, timed messages).
#pragma once

#include <cstdint>

// A vertical bar that fills from the top down in colour 4 over colour 2, with
// an optional marker line in colour 1.
struct Gauge {
    std::int16_t x;
    std::int16_t y;
    std::int16_t length;
    std::int16_t width;
    double maximum;
    double value;
    double mark;  // 0: no marker
    double unitsPerPixel;
    double lastDrawn;

    Gauge(std::int16_t left, std::int16_t top, std::int16_t rows, std::int16_t columns, double full, double marker);

    // Repaints the empty bar and its marker; the value is kept.
    void reset();
    void setValue(double v);
    // Paints the fill up to the value; never erases.
    void update();

private:
    void paintRow(std::int16_t row, std::uint8_t colour) const;
};

// The lives icon: 4x4 pixels, entry i + 4 * j for pixel (i, j). The player's
// first sprite frame looks the same; display keeps its own copy so that it
// does not depend on the field.
constexpr std::int16_t LIVES_SQUARE_SIZE = 4;
constexpr std::uint8_t LIVES_SQUARE[LIVES_SQUARE_SIZE * LIVES_SQUARE_SIZE] = {5, 5, 5, 5, 5, 5, 5, 5,
                                                                              5, 5, 5, 5, 5, 5, 5, 5};

// Messages stand for more than this many time units of the caller's clock.
constexpr std::int32_t MESSAGE_TIME = 1500;

struct StatusLine {
    std::int32_t messageTime = 0;
    std::int16_t messageCleared = 0;

    // One square per life, at most 7.
    void showLives(std::int16_t lives);
    void showScore(std::int32_t score);
    // Right-aligned so that the last glyph ends at column 318.
    void showMessage(std::int32_t time, const char* text);
    void clearMessage();
    void expireMessage(std::int32_t now);
};

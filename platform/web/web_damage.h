// The parts of the frame that changed since the last presentation, as a few
// rectangles: the balls and the gauges change a handful of pixels far apart,
// and one rectangle around them all would send a third of the screen to the
// browser on every tick. Plain C++, so the native tests check it.
#pragma once

#include <cstdint>

namespace webdamage {

struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const Rect&) const = default;
};

// More bands than this are merged into the last one.
constexpr int MAX_RECTS = 16;
// Changed rows this close together share a band: a band costs the browser a
// call, a row of unchanged pixels in it only a copy.
constexpr int ROW_GAP = 4;

// Bands of rows (top to bottom, not overlapping) covering every pixel where
// now and was differ, each as narrow as its rows allow. Returns the count
// (0: nothing changed), at most MAX_RECTS.
int changedRects(const std::uint8_t* now, const std::uint8_t* was, int width, int height, Rect (&out)[MAX_RECTS]);

}  // namespace webdamage

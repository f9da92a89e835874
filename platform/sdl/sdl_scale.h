// Where and how the 320x200 frame lands in a window: 4:3 (each pixel 1.2 times
// as tall as wide), nearest neighbour, centred with black bars; and which parts
// of the frame changed since they were last shown, so that only those are
// scaled and sent.
#pragma once

#include "formats/screen_size.h"

#include <cstdint>
#include <vector>

namespace sdl {

struct Viewport {
    int x = 0, y = 0, w = 0, h = 0;
};

// The largest 4:3 rectangle centred in an outW x outH area; empty when the
// area is too small to hold a single pixel of it.
Viewport fitFourThree(int outW, int outH);

// Whole pixels: the frame scaled by integers kx across and ky down, every
// pixel the same size, centred with black bars. ky is the largest that fits
// with a kx that fits and comes nearest the CRT's shape (ky/kx = 6/5, exact
// from 1600x1200); a window smaller than 320x200 falls back on the fit.
Viewport wholePixels(int outW, int outH);

// How the frame is placed in every window from now on: whole pixels, or the
// largest 4:3 area (the default).
void setWholePixels(bool whole);
bool wholePixelsSet();
// Plain scanlines (the CRT look of the CPU path): the lowest third of each
// frame row darker, where rows are two window pixels tall or more.
void setScanlines(bool on);
// Where the frame lands in an outW x outH area, by the placement in force.
Viewport placeFrame(int outW, int outH);

// A rectangle of the frame: columns [x0, x1), rows [y0, y1).
struct Area {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool operator==(const Area&) const = default;
};

// Finds the changed parts of the frame against a copy of what was last shown,
// in one pass that also brings the copy up to date: a few rectangles, each
// bounded in rows and columns, that cover every changed pixel.
class ChangeTracker {
public:
    // Changes fewer than this many columns or rows apart share a rectangle:
    // one rectangle costs more to send than a few pixels more in another.
    static constexpr int JOIN_COLUMNS = 8;
    static constexpr int JOIN_ROWS = 2;
    // Past this many, a change joins the rectangle it enlarges least.
    static constexpr std::size_t MAX_AREAS = 16;

    // What differs between frame and the copy (none: empty); the copy then
    // equals frame.
    const std::vector<Area>& find(const std::uint8_t* frame);
    // The whole frame as one change, the copy taken from it.
    const std::vector<Area>& all(const std::uint8_t* frame);
    const std::uint8_t* shown() const { return shown_; }

private:
    void add(int x0, int x1, int y);
    void mergeOverlaps();

    std::uint8_t shown_[SCREEN_BYTES]{};
    std::vector<Area> areas_;
};

// Nearest-neighbour scaling of the frame into 32-bit pixels, a rectangle at a
// time, so that only what changed needs drawing.
class Scaler {
public:
    // Lays the frame out in an outW x outH target.
    void layout(int outW, int outH);
    const Viewport& viewport() const { return view_; }
    // The target pixels that show area a (may be empty).
    Viewport target(const Area& a) const;
    // The least area whose target pixels cover those of box inside the
    // viewport (empty when none are).
    Area source(const Viewport& box) const;
    // Draws area a of frame (320x200 colour indices), through colours, into
    // the target pixels target(a); pitch in bytes.
    void draw(const Area& a, const std::uint8_t* frame, const std::uint32_t* colours, std::uint8_t* target,
              int pitch) const;

private:
    Viewport view_;
    std::vector<std::uint16_t> column_;  // source x of each target column
    std::vector<int> columnStart_;       // 321 entries, target columns from the viewport's left
    std::vector<int> rowStart_;          // 201 entries, absolute target rows
};

}  // namespace sdl

// Where and how the 320x200 frame lands in a window: 4:3 (each pixel 1.2 times
// as tall as wide), nearest neighbour, centred with black bars.
#pragma once

#include <cstdint>
#include <vector>

namespace sdl {

struct Viewport {
    int x = 0, y = 0, w = 0, h = 0;
};

// The largest 4:3 rectangle centred in an outW x outH area; empty when the
// area is too small to hold a single pixel of it.
Viewport fitFourThree(int outW, int outH);

// Nearest-neighbour scaling of the frame into 32-bit pixels, row by row, so
// that only changed source rows need drawing.
class Scaler {
public:
    // Lays the frame out in an outW x outH target.
    void layout(int outW, int outH);
    const Viewport& viewport() const { return view_; }
    // Target rows [first, last) that show source row sy (may be empty).
    int firstRow(int sy) const { return rowStart_[static_cast<unsigned>(sy)]; }
    int lastRow(int sy) const { return rowStart_[static_cast<unsigned>(sy) + 1]; }
    // Draws source row sy (320 colour indices), through colours, into the
    // target's rows [firstRow(sy), lastRow(sy)); pitch in bytes.
    void drawRow(int sy, const std::uint8_t* src, const std::uint32_t* colours,
                 std::uint8_t* target, int pitch) const;

private:
    Viewport view_;
    std::vector<std::uint16_t> column_;  // source x of each target column
    std::vector<int> rowStart_;          // 201 entries, absolute target rows
};

}  // namespace sdl

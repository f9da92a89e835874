/*
 * Compares two frames of one byte per pixel row by row, growing the last band or starting a new
 * one.
 */
#include "platform/web/web_damage.h"

#include <algorithm>
#include <cstring>

namespace webdamage {

int changedRects(const std::uint8_t* now, const std::uint8_t* was, int width, int height, Rect (&out)[MAX_RECTS]) {
    int count = 0;
    int lastChangedRow = -1;
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* a = now + y * width;
        const std::uint8_t* b = was + y * width;
        if (std::memcmp(a, b, static_cast<std::size_t>(width)) == 0) continue;
        // The rows are known to differ, so both scans stop inside the row.
        int left = 0, right = width;
        while (a[left] == b[left]) ++left;
        while (a[right - 1] == b[right - 1]) --right;
        // After row 10, row 14 joins and row 15 starts a new band, unless out is full.
        const bool join = count > 0 && (y - lastChangedRow <= ROW_GAP || count == MAX_RECTS);
        if (join) {
            Rect& r = out[count - 1];
            // Taken before r.x moves, as the width counts from the old left edge.
            const int end = std::max(r.x + r.width, right);
            r.x = std::min(r.x, left);
            r.width = end - r.x;
            r.height = y + 1 - r.y;
        } else {
            out[count++] = Rect{left, y, right - left, 1};
        }
        lastChangedRow = y;
    }
    return count;
}

}  // namespace webdamage

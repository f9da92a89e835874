/*
 * Works out where the 320x200 frame sits in a window, which rectangles of it changed, and how
 * those become 32-bit target pixels. Placement comes from two file-wide switches: Scaler::layout
 * asks placeFrame for the viewport and builds lookup tables from it, which target, source and draw
 * then read, so layout has to run first and again after a change of size or placement.
 * ChangeTracker gathers differing bytes row by row into a few rectangles, and each can be handed
 * to Scaler::draw. The scanline switch is read at drawing time and needs no new layout.
 */
#include "platform/sdl/sdl_scale.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace sdl {

Viewport fitFourThree(int outW, int outH) {
    Viewport v;
    if (outW <= 0 || outH <= 0) return v;
    // 64-bit: a huge drawable must not overflow the products.
    std::int64_t w = outW, h = outH;
    // The shorter side decides. 1920x1080 gives 5760 >= 4320, so the height is kept, the width
    // becomes 1440 and x is 240; 1000x1000 keeps the width, the height becomes 750 and y is 125.
    if (w * 3 >= h * 4) {
        v.h = outH;
        v.w = static_cast<int>(h * 4 / 3);
    } else {
        v.w = outW;
        v.h = static_cast<int>(w * 3 / 4);
    }
    // Rounding down can leave a side at zero: 1x1 gives 1x0. Callers then get one consistent empty
    // viewport instead of half of one.
    if (v.w <= 0 || v.h <= 0) return Viewport{};
    v.x = (outW - v.w) / 2;
    v.y = (outH - v.h) / 2;
    return v;
}

namespace {

bool gWhole = false;
bool gScanlines = false;

// A scanline's colour: a little over half as bright.
std::uint32_t darker(std::uint32_t c) { return (c & 0xFF000000u) | (((c >> 1) & 0x7F7F7Fu) + ((c >> 4) & 0x0F0F0Fu)); }

// How far kx across and ky down are from the CRT's 6:5, as a ratio >= 1:
// a over b when a/b = max(5ky, 6kx) / min(5ky, 6kx).
struct ShapeError {
    std::int64_t a, b;
    // Compares the two fractions by cross-multiplying, which needs no rounding but relies on b
    // being positive, as it is for kx and ky of at least 1.
    bool operator<(const ShapeError& o) const { return a * o.b < o.a * b; }
};
ShapeError shapeError(int kx, int ky) {
    const std::int64_t v = std::int64_t{5} * ky, h = std::int64_t{6} * kx;
    return {std::max(v, h), std::min(v, h)};
}

// The kx nearest the CRT's shape for ky.
int nearestKx(int ky) {
    // The ideal kx, 5ky/6, lies between these two, except that ky = 1 is raised to 1. For ky = 4
    // they are 3 and 4, with errors 20/18 and 24/20, so 3 wins; for ky = 2 they are 1 and 2, with
    // errors 10/6 and 12/10, so 2 wins.
    const int lower = std::max(1, 5 * ky / 6), upper = lower + 1;
    return shapeError(upper, ky) < shapeError(lower, ky) ? upper : lower;
}

}  // namespace

Viewport wholePixels(int outW, int outH) {
    const int kxMax = outW / SCREEN_W, kyMax = outH / SCREEN_H;
    if (kxMax < 1 || kyMax < 1) return fitFourThree(outW, outH);
    // Height gives way until the matching width fits. 1920x1080 allows 6 across and 5 down; ky = 5
    // wants kx = 4, giving 1280x1000. 640x1000 allows only 2 across, so ky drops from 5 to 2. The
    // loop always has an end that fits, since ky = 1 wants kx = 1.
    int ky = kyMax;
    while (ky > 1 && nearestKx(ky) > kxMax) --ky;
    const int kx = std::min(nearestKx(ky), kxMax);
    Viewport v{0, 0, kx * SCREEN_W, ky * SCREEN_H};
    v.x = (outW - v.w) / 2;
    v.y = (outH - v.h) / 2;
    return v;
}

void setWholePixels(bool whole) { gWhole = whole; }
bool wholePixelsSet() { return gWhole; }
void setScanlines(bool on) { gScanlines = on; }
Viewport placeFrame(int outW, int outH) { return gWhole ? wholePixels(outW, outH) : fitFourThree(outW, outH); }

// --- ChangeTracker -------------------------------------------------------------

namespace {

// The first and last differing byte of two 8-byte words read from memory.
int firstByte(std::uint64_t diff) {
    return std::endian::native == std::endian::little ? std::countr_zero(diff) / 8 : std::countl_zero(diff) / 8;
}
int lastByte(std::uint64_t diff) {
    return 7 - (std::endian::native == std::endian::little ? std::countl_zero(diff) / 8 : std::countr_zero(diff) / 8);
}

// Half-open bounds: rectangles that merely share an edge do not overlap.
bool overlap(const Area& a, const Area& b) { return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1; }

Area joined(const Area& a, const Area& b) {
    return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

std::int64_t size(const Area& a) { return std::int64_t{a.x1 - a.x0} * (a.y1 - a.y0); }

}  // namespace

const std::vector<Area>& ChangeTracker::find(const std::uint8_t* frame) {
    // Rows are compared in steps of 8 bytes, so a width that is no multiple of 8 would read past
    // the row's end.
    static_assert(SCREEN_W % 8 == 0);
    areas_.clear();
    for (int y = 0; y < SCREEN_H; ++y) {
        const std::uint8_t* f = frame + y * SCREEN_W;
        std::uint8_t* s = shown_ + y * SCREEN_W;
        if (std::memcmp(f, s, SCREEN_W) == 0) continue;
        int start = -1, end = -1;  // the run of changes being gathered
        for (int x = 0; x < SCREEN_W; x += 8) {
            // Copied out rather than read through a cast pointer, because neither buffer is
            // promised to be aligned for 64-bit reads.
            std::uint64_t a, b;
            std::memcpy(&a, f + x, 8);
            std::memcpy(&b, s + x, 8);
            if (a == b) continue;
            const int first = x + firstByte(a ^ b), last = x + lastByte(a ^ b) + 1;
            // end is exclusive, so first - end counts the unchanged columns between. Changes in
            // columns 3 and 11 are 7 apart and make one run [3, 12); columns 3 and 12 are 8 apart
            // and make two.
            if (start >= 0 && first - end < JOIN_COLUMNS) {
                end = last;
                continue;
            }
            if (start >= 0) add(start, end, y);
            start = first;
            end = last;
        }
        // memcmp found a difference in this row, so a run is certainly open here and start is not
        // -1.
        add(start, end, y);
    }
    // Comes before the copying, so that no pixel is copied, or later drawn, twice.
    mergeOverlaps();
    // The copy catches up only where the frame differed.
    for (const Area& a : areas_)
        for (int y = a.y0; y < a.y1; ++y)
            std::memcpy(shown_ + y * SCREEN_W + a.x0, frame + y * SCREEN_W + a.x0,
                        static_cast<std::size_t>(a.x1 - a.x0));
    return areas_;
}

// Skips the comparison. A find with the same frame straight afterwards reports nothing, since the
// copy already matches.
const std::vector<Area>& ChangeTracker::all(const std::uint8_t* frame) {
    std::memcpy(shown_, frame, SCREEN_BYTES);
    areas_.assign(1, Area{0, 0, SCREEN_W, SCREEN_H});
    return areas_;
}

void ChangeTracker::add(int x0, int x1, int y) {
    const Area change{x0, y, x1, y + 1};
    // An area still open (it reached a row just above) and near in columns.
    for (Area& a : areas_) {
        // Rows arrive from top to bottom, so only the gap below an area matters: one with y1 = 10
        // still takes a change in row 12 but not in row 13. The first area near enough takes it,
        // even if a later one is nearer.
        if (a.y1 + JOIN_ROWS < y || x0 >= a.x1 + JOIN_COLUMNS || a.x0 >= x1 + JOIN_COLUMNS) continue;
        a = joined(a, change);
        return;
    }
    if (areas_.size() < MAX_AREAS) {
        areas_.push_back(change);
        return;
    }
    // The list is full, so the change goes where the bounding box grows by the fewest pixels; on a
    // tie the earlier area keeps it.
    Area* best = &areas_[0];
    for (Area& a : areas_)
        if (size(joined(a, change)) - size(a) < size(joined(*best, change)) - size(*best)) best = &a;
    *best = joined(*best, change);
}

void ChangeTracker::mergeOverlaps() {
    // Starts over after every merge, because the grown rectangle may now reach one that was
    // already passed, and the erase shifts the indices. Each merge removes an area, so this ends.
    for (bool merged = true; merged;) {
        merged = false;
        for (std::size_t i = 0; i < areas_.size() && !merged; ++i)
            for (std::size_t j = i + 1; j < areas_.size() && !merged; ++j)
                if (overlap(areas_[i], areas_[j])) {
                    areas_[i] = joined(areas_[i], areas_[j]);
                    areas_.erase(areas_.begin() + static_cast<std::ptrdiff_t>(j));
                    merged = true;
                }
    }
}

// --- Scaler ----------------------------------------------------------------------

void Scaler::layout(int outW, int outH) {
    view_ = placeFrame(outW, outH);
    column_.resize(static_cast<std::size_t>(view_.w));
    for (int dx = 0; dx < view_.w; ++dx)
        column_[static_cast<std::size_t>(dx)] =
            static_cast<std::uint16_t>(static_cast<std::int64_t>(dx) * SCREEN_W / view_.w);
    // Target column dx shows source column dx * 320 / w, so source column sx
    // starts at the first dx with dx * 320 >= sx * w; rows alike (200, h).
    columnStart_.resize(SCREEN_W + 1);
    // The division rounds up. With w = 480, source column 1 starts at (480 + 319) / 320 = 2,
    // matching column_, which holds 0, 0, 1 for the first three targets. The extra last entry
    // equals w, so an area's exclusive end can be looked up too.
    for (int sx = 0; sx <= SCREEN_W; ++sx)
        columnStart_[static_cast<std::size_t>(sx)] =
            static_cast<int>((static_cast<std::int64_t>(sx) * view_.w + SCREEN_W - 1) / SCREEN_W);
    rowStart_.resize(SCREEN_H + 1);
    for (int sy = 0; sy <= SCREEN_H; ++sy)
        rowStart_[static_cast<std::size_t>(sy)] =
            view_.y + static_cast<int>((static_cast<std::int64_t>(sy) * view_.h + SCREEN_H - 1) / SCREEN_H);
}

Viewport Scaler::target(const Area& a) const {
    const int x0 = columnStart_[static_cast<std::size_t>(a.x0)], x1 = columnStart_[static_cast<std::size_t>(a.x1)];
    const int y0 = rowStart_[static_cast<std::size_t>(a.y0)], y1 = rowStart_[static_cast<std::size_t>(a.y1)];
    // Only x gets the viewport's offset here, because rowStart_ already includes view_.y. When the
    // frame is shrunk, neighbouring starts can be equal and the result has no width or height.
    return {view_.x + x0, y0, x1 - x0, y1 - y0};
}

Area Scaler::source(const Viewport& box) const {
    const int x0 = std::clamp(box.x, view_.x, view_.x + view_.w) - view_.x;
    const int x1 = std::clamp(box.x + box.w, view_.x, view_.x + view_.w) - view_.x;
    const int y0 = std::clamp(box.y, view_.y, view_.y + view_.h) - view_.y;
    const int y1 = std::clamp(box.y + box.h, view_.y, view_.y + view_.h) - view_.y;
    // Also keeps an empty viewport from reaching the division by view_.h and the empty column_
    // below.
    if (x0 >= x1 || y0 >= y1) return {};
    // Target row dy shows source row dy * 200 / h, as columns do.
    const auto row = [this](int dy) { return static_cast<int>(static_cast<std::int64_t>(dy) * SCREEN_H / view_.h); };
    // Looks up the last pixel covered and adds one, since the end itself may lie outside the
    // table. With w = 480, target columns [1, 3) show source columns 0 and 1, so the result is [0,
    // 2).
    return {column_[static_cast<std::size_t>(x0)], row(y0), column_[static_cast<std::size_t>(x1 - 1)] + 1,
            row(y1 - 1) + 1};
}

void Scaler::draw(const Area& a, const std::uint8_t* frame, const std::uint32_t* colours, std::uint8_t* target,
                  int pitch) const {
    const int dx0 = columnStart_[static_cast<std::size_t>(a.x0)], dx1 = columnStart_[static_cast<std::size_t>(a.x1)];
    if (dx0 >= dx1) return;
    const auto bytes = static_cast<std::size_t>(dx1 - dx0) * sizeof(std::uint32_t);
    const std::uint16_t* col = column_.data();
    for (int sy = a.y0; sy < a.y1; ++sy) {
        const int first = rowStart_[static_cast<std::size_t>(sy)], last = rowStart_[static_cast<std::size_t>(sy) + 1];
        // A shrunken frame has source rows that no target row shows.
        if (first >= last) continue;
        const std::uint8_t* src = frame + sy * SCREEN_W;
        auto* row = reinterpret_cast<std::uint32_t*>(target + static_cast<std::ptrdiff_t>(first) * pitch) + view_.x;
        // Only the first target row goes through the colour table; the others are made from it,
        // which spares the lookups.
        for (int dx = dx0; dx < dx1; ++dx) row[dx] = colours[src[col[dx]]];
        // A third of the rows, at least one: 2 to 5 rows give 1 dark, 6 give 2. It stays below the
        // row count, so the first row, from which the rest are made, is never darkened itself.
        const int dark = gScanlines && last - first >= 2 ? std::max(1, (last - first) / 3) : 0;
        const auto rowAt = [&](int dy) {
            return reinterpret_cast<std::uint32_t*>(target + static_cast<std::ptrdiff_t>(dy) * pitch) + view_.x;
        };
        for (int dy = first + 1; dy < last - dark; ++dy) std::memcpy(rowAt(dy) + dx0, row + dx0, bytes);
        for (int dy = last - dark; dy < last; ++dy) {
            std::uint32_t* line = rowAt(dy);
            for (int dx = dx0; dx < dx1; ++dx) line[dx] = darker(row[dx]);
        }
    }
}

}  // namespace sdl

#include "platform/sdl/sdl_scale.h"

#include "platform/platform.h"

#include <cstring>

namespace sdl {

Viewport fitFourThree(int outW, int outH) {
    Viewport v;
    if (outW <= 0 || outH <= 0) return v;
    // 64-bit: a huge drawable must not overflow the products.
    std::int64_t w = outW, h = outH;
    if (w * 3 >= h * 4) {
        v.h = outH;
        v.w = static_cast<int>(h * 4 / 3);
    } else {
        v.w = outW;
        v.h = static_cast<int>(w * 3 / 4);
    }
    if (v.w <= 0 || v.h <= 0) return Viewport{};
    v.x = (outW - v.w) / 2;
    v.y = (outH - v.h) / 2;
    return v;
}

void Scaler::layout(int outW, int outH) {
    view_ = fitFourThree(outW, outH);
    column_.resize(static_cast<std::size_t>(view_.w));
    for (int dx = 0; dx < view_.w; ++dx)
        column_[static_cast<std::size_t>(dx)] = static_cast<std::uint16_t>(
            static_cast<std::int64_t>(dx) * SCREEN_W / view_.w);
    // Target row dy shows source row dy * 200 / h, so source row sy starts at
    // the first dy with dy * 200 >= sy * h.
    rowStart_.resize(SCREEN_H + 1);
    for (int sy = 0; sy <= SCREEN_H; ++sy)
        rowStart_[static_cast<std::size_t>(sy)] =
            view_.y + static_cast<int>((static_cast<std::int64_t>(sy) * view_.h + SCREEN_H - 1) /
                                       SCREEN_H);
}

void Scaler::drawRow(int sy, const std::uint8_t* src, const std::uint32_t* colours,
                     std::uint8_t* target, int pitch) const {
    int first = firstRow(sy), last = lastRow(sy);
    if (first >= last || view_.w == 0) return;
    auto* row = reinterpret_cast<std::uint32_t*>(target + static_cast<std::ptrdiff_t>(first) * pitch) +
                view_.x;
    const std::uint16_t* col = column_.data();
    for (int dx = 0; dx < view_.w; ++dx) row[dx] = colours[src[col[dx]]];
    for (int dy = first + 1; dy < last; ++dy)
        std::memcpy(reinterpret_cast<std::uint32_t*>(target + static_cast<std::ptrdiff_t>(dy) * pitch) +
                        view_.x,
                    row, static_cast<std::size_t>(view_.w) * sizeof(std::uint32_t));
}

}  // namespace sdl

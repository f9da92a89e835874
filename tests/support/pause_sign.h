// What a pause looks like in the window, for the backend's tests and the real
// window's: the picture dimmed, a sign over its middle. A notice is a sign of
// the same kind near the bottom of the picture.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>

namespace pausesign {

enum class Place { Centre, Bottom };

// Empty when got (any image with w, h and at(x, y) giving 0xRRGGBB) shows
// under with a sign: every pixel off the sign as in under; the sign a
// rectangle inside the picture (vx, vy, vw, vh), centred across it and either
// down it too or in its lower half, framed in one colour, holding three
// colours at most, one bright (a channel over 7Fh). Otherwise what is wrong.
template <class Image>
std::string signLooksWrong(const Image& got, const Image& under, int vx, int vy, int vw, int vh, Place place) {
    if (got.w != under.w || got.h != under.h) return "window " + std::to_string(got.w) + "x" + std::to_string(got.h);
    int x0 = got.w, y0 = got.h, x1 = -1, y1 = -1;
    for (int y = 0; y < got.h; ++y)
        for (int x = 0; x < got.w; ++x)
            if (got.at(x, y) != under.at(x, y)) {
                x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
            }
    if (x1 < 0) return "no sign";
    if (x0 < vx || y0 < vy || x1 >= vx + vw || y1 >= vy + vh) return "the sign leaves the picture";
    if (std::abs((x0 + x1) - (2 * vx + vw - 1)) > 1) return "the sign is off centre across";
    if (place == Place::Centre && std::abs((y0 + y1) - (2 * vy + vh - 1)) > 1) return "the sign is off centre down";
    if (place == Place::Bottom && 2 * (y0 - vy) < vh) return "the sign reaches the upper half";
    std::set<std::uint32_t> colours;
    bool bright = false;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            const std::uint32_t c = got.at(x, y);
            colours.insert(c);
            bright = bright || (c & 0x808080) != 0;
            if ((x == x0 || x == x1 || y == y0 || y == y1) && c != got.at(x0, y0)) return "the sign's frame is broken";
        }
    if (colours.size() > 3) return std::to_string(colours.size()) + " colours in the sign";
    if (!bright) return "nothing bright in the sign";
    return {};
}

// The pause's sign, over the picture dimmed.
template <class Image>
std::string looksWrong(const Image& got, const Image& dimmed, int vx, int vy, int vw, int vh) {
    return signLooksWrong(got, dimmed, vx, vy, vw, vh, Place::Centre);
}

// A notice's sign over the picture as presented.
template <class Image>
std::string noticeLooksWrong(const Image& got, const Image& presented, int vx, int vy, int vw, int vh) {
    return signLooksWrong(got, presented, vx, vy, vw, vh, Place::Bottom);
}

// A colour at half brightness, as the pause dims it.
constexpr std::uint32_t dim(std::uint32_t rgb) { return (rgb >> 1) & 0x7F7F7Fu; }

}  // namespace pausesign

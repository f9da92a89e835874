#pragma once

#include <cstdint>

// A cell position, a velocity in cells per tick, or a block size in pixels.
struct Point {
    std::int16_t x = 0;
    std::int16_t y = 0;

    constexpr Point() = default;
    constexpr Point(int px, int py) : x(static_cast<std::int16_t>(px)), y(static_cast<std::int16_t>(py)) {}

    friend constexpr bool operator==(Point a, Point b) { return a.x == b.x && a.y == b.y; }
};

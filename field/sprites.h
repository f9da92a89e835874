// Sprite tables: 4 x 4 palette indices, row by row.
#pragma once

#include <cstdint>

constexpr std::int16_t SPRITE_PX = 4;

inline constexpr std::uint8_t SEA_BALL_SPRITE[16] = {
    3, 4, 4, 3, 4, 0, 0, 4, 4, 0, 0, 4, 3, 4, 4, 3,
};

inline constexpr std::uint8_t LAND_BALL_SPRITE[16] = {
    4, 4, 4, 4, 4, 1, 1, 4, 4, 1, 1, 4, 4, 4, 4, 4,
};

// The player's animation; the first frame also serves the lives icons.
inline constexpr std::uint8_t PLAYER_FRAMES[3][16] = {
    {5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5},
    {5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5},
    {5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5},
};

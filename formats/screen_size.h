// The size of the screen, and so of every picture, frame and screenshot:
// 320x200 colour indices, one byte each, row by row.
#pragma once

constexpr int SCREEN_W = 320;
constexpr int SCREEN_H = 200;
constexpr int SCREEN_BYTES = SCREEN_W * SCREEN_H;

// The pictures file: pictures one after another, each a palette of 256
// six-bit RGB entries and then a full-screen image of colour indices, every
// byte stored XOR-ed with a one-byte key. Picture k starts at k * PICTURE_BYTES.
#pragma once

#include "formats/screen_size.h"

#include <cstdint>

constexpr std::int32_t PALETTE_BYTES = 768;
constexpr std::int32_t IMAGE_BYTES = SCREEN_BYTES;
constexpr std::int32_t PICTURE_BYTES = PALETTE_BYTES + IMAGE_BYTES;
constexpr std::uint8_t PICTURE_KEY = 0xA7;
// The game numbers pictures with 16 bits: a file of more can hold no real set.
constexpr std::uint64_t MAX_PICTURES = 32768;

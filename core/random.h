// The game's random generator, the same on every compiler: values 0 to 32767.
#pragma once

#include <cstdint>

void seedRandom(std::uint32_t seed);
int nextRandom();

/*
 * Steps one shared 32-bit state, wrapping on overflow, and returns its bits 16 to 30.
 */
#include "core/random.h"

namespace {
std::uint32_t state = 1;
}

void seedRandom(std::uint32_t seed) { state = seed; }

int nextRandom() {
    state = state * 1103515245u + 12345u;
    return static_cast<int>((state >> 16) & 0x7FFF);
}

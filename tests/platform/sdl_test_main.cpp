// The window tests run on SDL's dummy drivers: no display, no sound card.
#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    unsetenv("TARVOLK_RENDER");
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

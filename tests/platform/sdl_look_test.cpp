// The look the settings give the window's picture, on the CPU path under
// SDL's dummy video driver.
#include "platform/platform.h"
#include "platform/sdl/sdl_scale.h"
#include "platform/sdl/sdl_settings.h"
#include "platform/sdl/sdl_testing.h"
#include "sdl_shots.h"
#include "test_palette.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <utility>

using sdl::Viewport;
using sdltest::drawTestFrame;
using testpalette::setTestPalette;

namespace {

class SdlLook : public ::testing::Test {
protected:
    void SetUp() override {
        platform::openGraphics();
        win = sdl::testing::window();
        ASSERT_NE(win, nullptr);
        ASSERT_TRUE(sdl::testing::cpuPath());
        SDL_SetWindowMinimumSize(win, 1, 1);
    }
    void TearDown() override { sdl::useSettings(settings::Settings{}); }
    SDL_Window* win = nullptr;
};

// The CRT look on the CPU path: plain scanlines, the lowest third of each
// frame row a little over half as bright, the rest as without it; rows one
// window pixel tall (a 320x200 picture) keep their colour.
TEST_F(SdlLook, CrtDrawsScanlinesOnTheCpu) {
    settings::Settings crt;
    crt.crt = true;
    sdl::useSettings(crt);
    for (auto [w, h] : {std::pair{960, 720}, {640, 400}, {320, 200}}) {
        SDL_SetWindowSize(win, w, h);
        setTestPalette();
        drawTestFrame(0);
        platform::keyWaiting();  // takes the resize
        sdl::testing::presentNow();
        SDL_Surface* s = SDL_GetWindowSurface(win);
        ASSERT_NE(s, nullptr);
        const Viewport v = sdl::fitFourThree(w, h);
        int wrong = 0, dark = 0;
        for (int sy = 0; sy < SCREEN_H; ++sy) {
            const int top = v.y + (sy * v.h + SCREEN_H - 1) / SCREEN_H;
            const int bottom = v.y + ((sy + 1) * v.h + SCREEN_H - 1) / SCREEN_H;
            const int firstDark = bottom - (bottom - top >= 2 ? std::max(1, (bottom - top) / 3) : 0);
            for (int y = top; y < bottom; ++y) {
                const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
                for (int x = v.x; x < v.x + v.w; x += 7) {
                    std::uint32_t want = testpalette::windowColour(v, platform::frame(), x, y);
                    if (y >= firstDark) want = ((want >> 1) & 0x7F7F7Fu) + ((want >> 4) & 0x0F0F0Fu);
                    dark += y >= firstDark;
                    if ((row[x] & 0xFFFFFFu) != want) ++wrong;
                }
            }
        }
        EXPECT_EQ(wrong, 0) << w << "x" << h;
        EXPECT_EQ(dark > 0, h >= 400) << w << "x" << h << ": scanlines where rows are tall enough";
    }
    sdl::useSettings(settings::Settings{});
}

}  // namespace

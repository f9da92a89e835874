// What the window should show: frames of colour indices with their palette,
// and the same scaled the way a player sees them in a 4:3 window.
#pragma once

#include "display/font.h"
#include "formats/pictures.h"
#include "game/game.h"
#include "game/highscore_screen.h"
#include "game/screens.h"
#include "formats/palette.h"
#include "platform/headless/headless.h"
#include "reset.h"
#include "xsession.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace screens {

using xsession::Image;

struct Frame {
    std::array<std::uint8_t, IMAGE_BYTES> pixels{};
    std::array<std::uint8_t, PALETTE_BYTES> palette{};  // six bits each
    std::uint32_t rgb(std::uint8_t index) const {
        using palette::dacTo8;
        return (std::uint32_t{dacTo8(palette[3 * index])} << 16) |
               (std::uint32_t{dacTo8(palette[3 * index + 1])} << 8) | dacTo8(palette[3 * index + 2]);
    }
    std::uint8_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * SCREEN_W + x]; }
};

// Picture k of a pictures file, unscrambled: the frame it fills when drawn.
inline Frame picture(const std::string& fileBytes, int k) {
    Frame f;
    const std::size_t base = static_cast<std::size_t>(k) * PICTURE_BYTES;
    if (fileBytes.size() < base + PICTURE_BYTES) return f;
    for (std::size_t i = 0; i < PALETTE_BYTES; ++i)
        f.palette[i] = static_cast<std::uint8_t>(static_cast<std::uint8_t>(fileBytes[base + i]) ^ PICTURE_KEY);
    for (std::size_t i = 0; i < IMAGE_BYTES; ++i)
        f.pixels[i] =
            static_cast<std::uint8_t>(static_cast<std::uint8_t>(fileBytes[base + PALETTE_BYTES + i]) ^ PICTURE_KEY);
    return f;
}

// The frame and palette the game leaves on the virtual machine after draw().
inline Frame fromHeadless() {
    Frame f;
    std::memcpy(f.pixels.data(), headless::frame(), IMAGE_BYTES);
    std::memcpy(f.palette.data(), headless::palette(), PALETTE_BYTES);
    return f;
}

// A message screen as the game draws it ("level 1", "Game over").
inline Frame message(const char* text, std::uint8_t colour) {
    fixtures::resetGlobals();
    showMessageScreen(text, colour);
    return fromHeadless();
}

struct Row {
    std::int32_t score;
    std::int16_t level;
    const char* name;
};

// The high-score screen for a table that the player's score does not enter.
inline Frame highScores(const Frame& background, const std::array<Row, 10>& table, std::int32_t score) {
    fixtures::resetGlobals();
    std::memcpy(platform::frame(), background.pixels.data(), IMAGE_BYTES);
    HighScoreEntry entries[HIGH_SCORE_ENTRIES]{};
    for (int i = 0; i < HIGH_SCORE_ENTRIES; ++i) {
        entries[i].score = table[i].score;
        entries[i].level = table[i].level;
        std::snprintf(entries[i].name, sizeof entries[i].name, "%s", table[i].name);
    }
    drawHighScoreTable(entries, score);
    drawYourScore(score);
    Frame f;
    std::memcpy(f.pixels.data(), headless::frame(), IMAGE_BYTES);
    f.palette = background.palette;
    return f;
}

// The frame row and column each window pixel shows: nearest neighbour over
// the whole of a 4:3 window.
inline int frameX(int wx, int w) { return static_cast<int>(static_cast<long>(wx) * SCREEN_W / w); }
inline int frameY(int wy, int h) { return static_cast<int>(static_cast<long>(wy) * SCREEN_H / h); }

inline Image scaled(const Frame& f, int w, int h) {
    Image img;
    img.w = w;
    img.h = h;
    img.px.resize(static_cast<std::size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.px[static_cast<std::size_t>(y) * w + x] = f.rgb(f.at(frameX(x, w), frameY(y, h)));
    return img;
}

// Where a w x h window shows the 4:3 picture: the largest such rectangle,
// centred.
struct Place {
    int x, y, w, h;
};

inline Place fourThree(int w, int h) {
    Place p{0, 0, w, h};
    if (static_cast<long>(w) * 3 > static_cast<long>(h) * 4)
        p.w = static_cast<int>(static_cast<long>(h) * 4 / 3);
    else
        p.h = static_cast<int>(static_cast<long>(w) * 3 / 4);
    p.x = (w - p.w) / 2;
    p.y = (h - p.h) / 2;
    return p;
}

// The frame as a window of any size shows it: black around the picture.
inline Image fitted(const Frame& f, int w, int h) {
    const Place p = fourThree(w, h);
    const Image picture = scaled(f, p.w, p.h);
    Image img;
    img.w = w;
    img.h = h;
    img.px.assign(static_cast<std::size_t>(w) * h, 0);
    for (int y = 0; y < p.h; ++y)
        std::copy_n(picture.px.begin() + static_cast<long>(y) * p.w, p.w,
                    img.px.begin() + static_cast<long>(y + p.y) * w + p.x);
    return img;
}

// Every pixel at half brightness, as a pause shows the picture.
inline Image dimmed(Image img) {
    for (auto& c : img.px) c = (c >> 1) & 0x7F7F7Fu;
    return img;
}

inline long mismatches(const Image& a, const Image& b) {
    if (a.w != b.w || a.h != b.h) return -1;
    long n = 0;
    for (std::size_t i = 0; i < a.px.size(); ++i) n += a.px[i] != b.px[i];
    return n;
}

// The level's playfield as a player sees it: the one-pixel frame around the
// field in the cover colour, black below it, the covered sea in the cover
// colour and the uncovered border showing the level picture, all at 4:3.
// Balls, the player and the head-up display may stand anywhere else.
struct PlayfieldCheck {
    long frameOff = 0, belowOff = 0, seaOff = 0, borderOff = 0;
    long seaPixels = 0, borderPixels = 0;
    bool shown() const {
        return frameOff == 0 && belowOff == 0 && seaPixels > 0 && seaOff * 50 < seaPixels &&
               borderOff * 10 < borderPixels;
    }
};

inline PlayfieldCheck checkPlayfield(const Image& img, const Frame& level) {
    PlayfieldCheck c;
    const std::uint32_t cover = level.rgb(3), black = 0;
    for (int y = 0; y < img.h; ++y) {
        const int fy = frameY(y, img.h);
        for (int x = 0; x < img.w; ++x) {
            const int fx = frameX(x, img.w);
            const std::uint32_t p = img.at(x, y);
            const bool inRing = fx >= 5 && fx <= 314 && fy >= 11 && fy <= 196;
            const bool onRing = inRing && (fx == 5 || fx == 314 || fy == 11 || fy == 196);
            if (onRing) {
                c.frameOff += p != cover;
            } else if (fy > 196) {
                c.belowOff += p != black;
            } else if (fx >= 14 && fx < 306 && fy >= 20 && fy < 188) {
                ++c.seaPixels;
                c.seaOff += p != cover;
            } else if (inRing) {
                ++c.borderPixels;
                c.borderOff += p != level.rgb(level.at(fx, fy));
            }
        }
    }
    return c;
}

}  // namespace screens

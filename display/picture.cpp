/*
 * Loads a picture, unscrambles it, and shows its image and palette separately: draw writes pixels,
 * while the fades and blackenPalette write only colours. The image storage comes from Arr and may
 * be shared between copies, but each Picture owns a palette of its own, which allocatePalette
 * provides before anything is copied or read into it.
 */
#include "display/picture.h"

#include "display/screen.h"
#include "platform/platform.h"

#include <cstdio>
#include <cstring>
#include <new>

Picture::Picture() { allocatePalette(); }

Picture::Picture(std::istream& file, std::int16_t k) {
    allocatePalette();
    winX0 = 0;
    winY0 = 0;
    winX1 = SCREEN_W;
    winY1 = SCREEN_H;
    resize(SCREEN_W, SCREEN_H);

    // A short or failed read leaves zeros, which unscramble to PICTURE_KEY.
    file.clear();
    std::uint8_t* image = data();
    // A position the stream cannot take (a negative number) reads nothing,
    // rather than whatever the stream stood at.
    if (file.seekg(static_cast<std::streamoff>(static_cast<std::int32_t>(k) * PICTURE_BYTES))) {
        file.read(reinterpret_cast<char*>(palette), PALETTE_BYTES);
        // A short read leaves the stream failed, and the next read would then take nothing.
        file.clear();
        file.read(reinterpret_cast<char*>(image), IMAGE_BYTES / 2);
        file.clear();
        file.read(reinterpret_cast<char*>(image + IMAGE_BYTES / 2), IMAGE_BYTES / 2);
    }
    file.clear();

    for (int i = 0; i < PALETTE_BYTES; ++i) palette[i] ^= PICTURE_KEY;
    for (int i = 0; i < IMAGE_BYTES; ++i) image[i] ^= PICTURE_KEY;
}

Picture::Picture(const Picture& other)
    : Arr(other), winX0(other.winX0), winY0(other.winY0), winX1(other.winX1), winY1(other.winY1) {
    allocatePalette();
    std::memcpy(palette, other.palette, PALETTE_BYTES);
}

Picture& Picture::operator=(const Picture& other) {
    // Without this test, self-assignment would free the palette before copying from it.
    if (this == &other) return *this;
    delete[] palette;
    palette = nullptr;
    winX0 = other.winX0;
    winY0 = other.winY0;
    winX1 = other.winX1;
    winY1 = other.winY1;
    allocatePalette();
    Arr::operator=(other);
    std::memcpy(palette, other.palette, static_cast<std::size_t>(paletteEntries * entryBytes));
    return *this;
}

Picture::~Picture() { delete[] palette; }

void Picture::allocatePalette() {
    paletteEntries = 256;
    entryBytes = 3;
    // The nothrow form returns null instead of throwing, so the message below can be shown; the
    // parentheses zero the bytes.
    palette = new (std::nothrow) std::uint8_t[PALETTE_BYTES]();
    if (!palette) {
        std::fputs(" Not enough memory for palette.\n", stderr);
        std::fflush(stderr);
        platform::exitNormal(18);
    }
}

void Picture::draw() {
    // The window must lie inside the image, since at() checks every index. A default-made picture
    // has an empty window and draws nothing. at() also gives a picture that shares its image
    // storage of its own.
    for (std::int16_t y = winY0; y < winY1; ++y)
        for (std::int16_t x = winX0; x < winX1; ++x) putPixel(x, y, at(x, y));
}

void Picture::blackenPalette() {
    for (int i = 0; i < paletteEntries; ++i) setDacEntry(static_cast<std::uint8_t>(i), 0, 0, 0);
}

void Picture::fadeStep(std::int16_t delayMs, std::int16_t first, std::int16_t last, int s) {
    for (int j = first; j <= last; ++j) {
        // The mask keeps the index within the 256 entries whatever range the caller gives.
        const std::uint8_t* c = palette + 3 * (j & 0xFF);
        std::uint8_t v[3];
        // A component of 40 is 0 while s is 40 or more, 1 at s = 39 and 40 at s = 0.
        for (int k = 0; k < 3; ++k) v[k] = c[k] > s ? static_cast<std::uint8_t>(c[k] - s) : 0;
        // An entry that is black at this step is not written and keeps its colour, so a fade in
        // from black needs a black palette beforehand.
        if (v[0] || v[1] || v[2]) setDacEntry(static_cast<std::uint8_t>(j), v[0], v[1], v[2]);
        if (delayMs > 0) platform::sleepMs(delayMs);
    }
    // The fades have no clock of their own: each step is paced to stay visible.
    platform::pacedStep();
}

void Picture::fadeIn(std::int16_t delayMs, std::int16_t first, std::int16_t last) {
    if (last < first) return;
    for (int s = 65; s >= 0; --s) fadeStep(delayMs, first, last, s);
}

void Picture::fadeOut(std::int16_t delayMs, std::int16_t first, std::int16_t last) {
    if (last < first) return;
    for (int s = 0; s <= 65; ++s) fadeStep(delayMs, first, last, s);
}

// A full-screen picture: a 320x200 image of colour indices (the Arr part) with
// its own 256-entry palette of six-bit components and a drawing window.
#pragma once

#include "core/arr.h"
#include "formats/pictures.h"

#include <cstdint>
#include <istream>

class Picture : public Arr {
public:
    Picture();
    // Picture k of the pictures file; bytes past the end read as PICTURE_KEY.
    Picture(std::istream& file, std::int16_t k);
    Picture(const Picture& other);
    Picture& operator=(const Picture& other);
    ~Picture() override;

    void draw();
    void blackenPalette();
    void fadeIn(std::int16_t delayMs, std::int16_t first, std::int16_t last);
    void fadeOut(std::int16_t delayMs, std::int16_t first, std::int16_t last);

    const std::uint8_t* paletteBytes() const { return palette; }
    std::int16_t windowX0() const { return winX0; }
    std::int16_t windowY0() const { return winY0; }
    std::int16_t windowX1() const { return winX1; }
    std::int16_t windowY1() const { return winY1; }

private:
    void allocatePalette();
    void fadeStep(std::int16_t delayMs, std::int16_t first, std::int16_t last, int s);

    std::uint8_t* palette = nullptr;
    std::int16_t paletteEntries = 0;
    std::int16_t entryBytes = 0;
    std::int16_t winX0 = 0;
    std::int16_t winY0 = 0;
    std::int16_t winX1 = 0;
    std::int16_t winY1 = 0;
};

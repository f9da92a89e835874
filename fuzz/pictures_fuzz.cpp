// The pictures-file reader on any bytes and any picture number, then the level
// picture choice, drawing and the fades on the headless machine.
//
// Input: k (2 bytes), level (2 bytes), extra, fade start, fade span, then the
// file's bytes. "extra" (0 to 15) whole pictures follow the given bytes, made
// of them again, so that files of many pictures cost few input bytes.
#include "display/level_pictures.h"
#include "display/picture.h"
#include "display/screen.h"
#include "harness.h"

#include <algorithm>
#include <cstring>
#include <sstream>
#include <string>
#include <string_view>

namespace {

constexpr std::size_t HEADER = 7;

std::int16_t le16(const std::uint8_t* p) { return static_cast<std::int16_t>(p[0] | p[1] << 8); }

// Into file's own storage: a file of many pictures is a megabyte, and fresh
// memory for it every input cost more than reading it.
void buildFile(const std::uint8_t* body, std::size_t n, int extra, std::string& file) {
    file.assign(reinterpret_cast<const char*>(body), n);
    const std::size_t more = static_cast<std::size_t>(extra) * PICTURE_BYTES;
    file.resize(n + more);
    if (n)
        for (std::size_t i = 0; i < more; ++i) file[n + i] = static_cast<char>(body[i % n] + i / n);
}

// What picture k must hold: the file's bytes where they exist, zeros past the
// end (and for a number that is no place in the file), all unscrambled.
std::uint8_t expectedByte(std::string_view file, std::int16_t k, std::int32_t i) {
    if (k < 0) return PICTURE_KEY;
    const std::int64_t off = static_cast<std::int64_t>(k) * PICTURE_BYTES + i;
    const std::uint8_t b = off < static_cast<std::int64_t>(file.size())
                               ? static_cast<std::uint8_t>(file[static_cast<std::size_t>(off)])
                               : 0;
    return static_cast<std::uint8_t>(b ^ PICTURE_KEY);
}

void checkPicture(const Picture& p, std::string_view file, std::int16_t k) {
    FUZZ_CHECK(p.cols() == SCREEN_W && p.rows() == SCREEN_H, "picture %d is %dx%d", k, p.cols(), p.rows());
    FUZZ_CHECK(p.windowX0() == 0 && p.windowY0() == 0 && p.windowX1() == SCREEN_W && p.windowY1() == SCREEN_H,
               "picture %d has a window other than the screen", k);
    for (std::int32_t i = 0; i < PALETTE_BYTES; ++i)
        FUZZ_CHECK(p.paletteBytes()[i] == expectedByte(file, k, i), "picture %d palette byte %d", k, i);
    for (std::int16_t y = 0; y < SCREEN_H; ++y)
        for (std::int16_t x = 0; x < SCREEN_W; ++x)
            FUZZ_CHECK(p.get(x, y) == expectedByte(file, k, PALETTE_BYTES + x + SCREEN_W * y),
                       "picture %d pixel (%d, %d)", k, x, y);
}

// The DAC after fading entries first..last in from black: every entry with a
// component above 0 holds the palette (six bits kept), the rest stay black.
// After the fade out, an entry whose brightest component is m was last
// written at step min(m, 66) - 1.
void checkFade(const Picture& p, int first, int last, bool out) {
    bool inRange[256] = {};
    for (int j = first; j <= last; ++j) inRange[j & 0xFF] = true;
    const std::uint8_t* dac = headless::palette();
    for (int j = 0; j < 256; ++j) {
        const std::uint8_t* c = p.paletteBytes() + 3 * j;
        const int m = std::max({c[0], c[1], c[2]});
        const int s = out ? std::min(m, 66) - 1 : 0;
        for (int k = 0; k < 3; ++k) {
            const int v = !inRange[j] || m == 0 ? 0 : (c[k] > s ? c[k] - s : 0) & 63;
            FUZZ_CHECK(dac[3 * j + k] == v, "fade %s %d..%d: entry %d component %d is %d, not %d", out ? "out" : "in",
                       first, last, j, k, dac[3 * j + k], v);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::uint8_t head[HEADER] = {};
    std::memcpy(head, data, std::min(size, HEADER));
    const std::int16_t k = le16(head);
    const std::int16_t level = le16(head + 2);
    const int extra = head[4] % 16;
    const int first = static_cast<std::int8_t>(head[5]) * 2;
    const int last = first + head[6];
    const std::size_t bodySize = size > HEADER ? size - HEADER : 0;
    // The stream holds the file, and gives its storage back for the next input.
    static std::string storage;
    buildFile(data + HEADER * (size > HEADER), bodySize, extra, storage);
    std::istringstream stream(std::move(storage));
    const std::string_view file = stream.view();

    fuzz::freshMachine();

    const std::int32_t count = pictureCount(stream);
    FUZZ_CHECK(count == static_cast<std::int32_t>(file.size() / PICTURE_BYTES), "count %d for %zu bytes", count,
               file.size());
    FUZZ_CHECK(stream.tellg() == 0, "the count leaves the stream at %lld", static_cast<long long>(stream.tellg()));
    const std::int16_t n = levelPictureNumber(level, count);
    const std::int32_t direct = level + 2;
    if (level >= 1 && direct >= count && count > 3)
        FUZZ_CHECK(n == 3 + (level - 1) % (count - 3), "level %d of %d pictures shows %d", level, count, n);
    else
        FUZZ_CHECK(n == std::min<std::int32_t>(direct, INT16_MAX), "level %d of %d pictures shows %d", level, count, n);

    Picture p(stream, k);
    checkPicture(p, file, k);
    Picture levelPicture(stream, n);
    checkPicture(levelPicture, file, n);

    // A copy shares the image and has a palette of its own.
    Picture copy;
    copy = levelPicture;
    FUZZ_CHECK(copy.sharesWith(levelPicture), "a copied picture does not share its image");
    FUZZ_CHECK(copy.paletteBytes() != levelPicture.paletteBytes() &&
                   std::memcmp(copy.paletteBytes(), levelPicture.paletteBytes(), PALETTE_BYTES) == 0,
               "a copied picture's palette");

    p.blackenPalette();
    for (int i = 0; i < PALETTE_BYTES; ++i) FUZZ_CHECK(headless::palette()[i] == 0, "blackened byte %d", i);
    p.draw();
    for (std::int16_t y = 0; y < SCREEN_H; ++y)
        for (std::int16_t x = 0; x < SCREEN_W; ++x)
            FUZZ_CHECK(headless::frame()[x + SCREEN_W * y] == p.get(x, y), "drawn pixel (%d, %d)", x, y);
    p.fadeIn(0, static_cast<std::int16_t>(first), static_cast<std::int16_t>(last));
    checkFade(p, first, last, false);
    p.fadeOut(0, static_cast<std::int16_t>(first), static_cast<std::int16_t>(last));
    checkFade(p, first, last, true);

    copy.draw();
    FUZZ_CHECK(!copy.sharesWith(levelPicture), "drawing a shared picture keeps it shared");
    storage = std::move(stream).str();
    return 0;
}

// Small fixtures shared by the tests and the fuzzers: throw-away folders,
// whole files written and read back, and pictures files made to order.
#pragma once

#include "formats/pictures.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <type_traits>
#include <unistd.h>
#include <vector>

namespace fixtures {

// A fresh temporary folder, removed at the end. By default the test runs in
// it and goes back afterwards; Stay keeps the current folder. It is made in
// root, /tmp unless asked otherwise.
class TempDir {
public:
    enum Where { Enter, Stay };

    explicit TempDir(Where where = Enter, const std::string& what = "test",
                     const std::filesystem::path& root = "/tmp") {
        std::string tmpl = (root / ("tarvolk-" + what + "-XXXXXX")).string();
        if (!::mkdtemp(tmpl.data())) throw std::runtime_error("no temporary folder " + tmpl);
        path_ = tmpl;
        if (where == Enter) {
            old_ = std::filesystem::current_path();
            std::filesystem::current_path(path_);
        }
    }
    ~TempDir() { remove(); }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

    // Goes back and removes the folder now; for runs that end without
    // destructors.
    void remove() {
        std::error_code ec;
        if (!old_.empty()) std::filesystem::current_path(old_, ec);
        old_.clear();
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
        path_.clear();
    }

private:
    std::filesystem::path old_;
    std::filesystem::path path_;
};

// A whole file's bytes, empty when it cannot be read.
template <class Bytes = std::string>
Bytes readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return Bytes(bytes.begin(), bytes.end());
}

// Replaces a file's bytes with these.
inline void writeFile(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The same for other bytes in a row: a vector or an array of unsigned char.
template <class Bytes>
requires(!std::is_convertible_v<const Bytes&, std::string_view>) void writeFile(const std::filesystem::path& path,
                                                                                const Bytes& bytes) {
    writeFile(path, std::string_view(reinterpret_cast<const char*>(std::data(bytes)), std::size(bytes)));
}

// Byte i (0 to 767, six bits) of picture k's palette and its pixel (x, y).
using PaletteByte = std::function<std::uint8_t(int k, int i)>;
using PixelByte = std::function<std::uint8_t(int k, int x, int y)>;

// By default palette entry j of picture k is (j, k, 63 - j) in six bits, and
// pixel (x, y) is (k * 16 + x + y) mod 249 + 7, so no picture uses the role
// colours 0 to 6.
inline std::uint8_t defaultPaletteByte(int k, int i) {
    const int j = (i / 3) & 63;
    const int c[3] = {j, k & 63, 63 - j};
    return static_cast<std::uint8_t>(c[i % 3]);
}
inline std::uint8_t defaultPixel(int k, int x, int y) { return static_cast<std::uint8_t>((k * 16 + x + y) % 249 + 7); }

// count pictures as the pictures file holds them, scrambled.
inline std::string scrambledPictures(int count, const PixelByte& pixel = defaultPixel,
                                     const PaletteByte& palette = defaultPaletteByte) {
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(count) * PICTURE_BYTES);
    for (int k = 0; k < count; ++k) {
        for (int i = 0; i < PALETTE_BYTES; ++i) bytes.push_back(static_cast<char>(palette(k, i) ^ PICTURE_KEY));
        for (int y = 0; y < SCREEN_H; ++y)
            for (int x = 0; x < SCREEN_W; ++x) bytes.push_back(static_cast<char>(pixel(k, x, y) ^ PICTURE_KEY));
    }
    return bytes;
}

// A pictures file of count pictures.
inline void writePicturesFile(const std::filesystem::path& path, int count, const PixelByte& pixel = defaultPixel,
                              const PaletteByte& palette = defaultPaletteByte) {
    writeFile(path, scrambledPictures(count, pixel, palette));
}

}  // namespace fixtures

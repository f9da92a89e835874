// Small fixtures shared by the tests: a throw-away working folder and
// pictures files made to order.
#pragma once

#include "formats/pictures.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace fixtures {

// Runs a test in a fresh temporary folder and goes back afterwards.
class TempDir {
public:
    TempDir() : old_(std::filesystem::current_path()) {
        char tmpl[] = "/tmp/tarvolk-test-XXXXXX";
        path_ = ::mkdtemp(tmpl);
        std::filesystem::current_path(path_);
    }
    ~TempDir() {
        std::filesystem::current_path(old_);
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path old_;
    std::filesystem::path path_;
};

// Picture k of a made-up file: palette entry i = (i, k, 63 - i) in six bits,
// pixel (x, y) = pixel(k, x, y).
inline std::vector<std::uint8_t> scrambledPicture(
    int k, const std::function<std::uint8_t(int, int, int)>& pixel) {
    std::vector<std::uint8_t> bytes(PICTURE_BYTES);
    for (int i = 0; i < 256; ++i) {
        bytes[3 * i] = static_cast<std::uint8_t>(i & 63);
        bytes[3 * i + 1] = static_cast<std::uint8_t>(k & 63);
        bytes[3 * i + 2] = static_cast<std::uint8_t>(63 - (i & 63));
    }
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) bytes[PALETTE_BYTES + x + 320 * y] = pixel(k, x, y);
    for (auto& b : bytes) b ^= PICTURE_KEY;
    return bytes;
}

// A pictures file of count pictures; by default pixel (x, y) of picture k is
// (k * 16 + x + y) mod 249 + 7, so no picture uses the role colours 0 to 6.
inline void writePicturesFile(const std::string& path, int count,
                              const std::function<std::uint8_t(int, int, int)>& pixel =
                                  [](int k, int x, int y) {
                                      return static_cast<std::uint8_t>((k * 16 + x + y) % 249 + 7);
                                  }) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    for (int k = 0; k < count; ++k) {
        auto bytes = scrambledPicture(k, pixel);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
}

}  // namespace fixtures

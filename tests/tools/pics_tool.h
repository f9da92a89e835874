// tarvolk-pics run as a player would run it, and the images it reads and
// writes, for the tool's tests.
#pragma once

#include "fixtures.h"
#include "formats/pictures.h"
#include "reset.h"
#include "slack.h"

#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace picstool {

namespace fs = std::filesystem;

// The status is the command's exit code, or -1 if it could not be started or did not exit
// normally.
struct ToolRun {
    int status;
    std::string output;  // stdout and stderr together
};

// The arguments go into a shell command as they are, so callers must put paths through q().
// Standard error is merged because popen hands back only standard output.
inline ToolRun runTool(const std::string& args) {
    // A hang shows as the timeout's status 124.
    const std::string cmd =
        "timeout " + testslack::patientSeconds(60) + " '" + TARVOLK_PICS_TOOL + "' " + args + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    ToolRun r{-1, {}};
    if (!p) return r;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.output.append(buf, n);
    // The output is read to its end first; closing earlier could cut off a tool that is still
    // writing. pclose returns a wait status, not the exit code, so 64 has to be taken out with
    // WEXITSTATUS.
    const int raw = pclose(p);
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return r;
}

// Single quotes keep the shell from splitting or expanding the path. The path itself must hold no
// single quote, which would end the quoting.
inline std::string q(const fs::path& p) {
    std::string quoted = "'";
    quoted += p.string();
    quoted += '\'';
    return quoted;
}

// GoogleTest builds a new fixture for each test, so each has its own TempDir object and starts
// from reset globals.
class PicsToolTest : public ::testing::Test {
protected:
    void SetUp() override { fixtures::resetGlobals(); }
    fixtures::TempDir tmp{fixtures::TempDir::Stay, "pics"};
    // Bound to tmp's path, so tmp must stay declared above it: members are initialised in order of
    // declaration.
    const fs::path& dir = tmp.path();
};

// 8-bit RGB, row-major.
using Rgb8 = std::vector<unsigned char>;

// The buffer must hold w * h * 3 bytes; the row stride of 0 tells libpng that rows follow each
// other without padding.
inline bool writeRgbPng(const fs::path& path, const Rgb8& rgb, int w, int h) {
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    img.width = static_cast<png_uint_32>(w);
    img.height = static_cast<png_uint_32>(h);
    img.format = PNG_FORMAT_RGB;
    return png_image_write_to_file(&img, path.c_str(), 0, rgb.data(), 0, nullptr) != 0;
}

inline bool readRgbPng(const fs::path& path, Rgb8& rgb, int& w, int& h) {
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&img, path.c_str())) return false;
    // Set between the two read calls: libpng converts whatever the file holds to this format, and
    // PNG_IMAGE_SIZE below computes the buffer from it, 192000 bytes for 320 x 200.
    img.format = PNG_FORMAT_RGB;
    rgb.assign(PNG_IMAGE_SIZE(img), 0);
    w = static_cast<int>(img.width);
    h = static_cast<int>(img.height);
    return png_image_finish_read(&img, nullptr, rgb.data(), 0, nullptr) != 0;
}

// Packs the image file src with the default screens into dir and gives back
// picture 3 as RGB. Unless told otherwise, info must find nothing wrong with it.
inline ::testing::AssertionResult packFile(const fs::path& dir, const fs::path& src, Rgb8& back,
                                           std::string* output = nullptr, bool checked = true) {
    const fs::path pic = dir / "own.pic", out = dir / "unpacked";
    const ToolRun pack = runTool("pack --screens default " + q(pic) + " " + q(src));
    // Handed over before the status is looked at, so the caller has the tool's text even when
    // packing fails.
    if (output) *output = pack.output;
    if (pack.status != 0) return ::testing::AssertionFailure() << "pack failed: " << pack.output;
    const ToolRun info = runTool("info " + q(pic));
    if (checked && info.status != 0) return ::testing::AssertionFailure() << "info: " << info.output;
    if (runTool("unpack " + q(pic) + " " + q(out)).status != 0) return ::testing::AssertionFailure() << "unpack failed";
    int bw = 0, bh = 0;
    if (!readRgbPng(out / "picture-03.png", back, bw, bh) || bw != 320 || bh != 200)
        return ::testing::AssertionFailure() << "picture 3 is not 320x200";
    // Cleared so that a later call in the same test cannot read this call's picture-03.png.
    fs::remove_all(out);
    return ::testing::AssertionSuccess();
}

// A pictures file read back: palettes (six bits) and pixels, unscrambled.
struct Pic {
    // Three palette bytes per colour and 320 pixels per row; the accessors check no bounds.
    std::vector<unsigned char> palette, pixels;
    int at(int x, int y) const { return pixels[static_cast<std::size_t>(y * 320 + x)]; }
    int component(int index, int k) const { return palette[static_cast<std::size_t>(3 * index + k)]; }
};
inline std::vector<Pic> readPics(const fs::path& path) {
    const std::string bytes = fixtures::readFile(path);
    std::vector<Pic> out;
    // Stops at the last whole picture, so leftover bytes are ignored and a short file gives an
    // empty list.
    for (std::size_t at = 0; at + PICTURE_BYTES <= bytes.size(); at += PICTURE_BYTES) {
        Pic p;
        for (int i = 0; i < PICTURE_BYTES; ++i) {
            const auto b = static_cast<unsigned char>(
                static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]) ^ PICTURE_KEY);
            (i < PALETTE_BYTES ? p.palette : p.pixels).push_back(b);
        }
        out.push_back(std::move(p));
    }
    return out;
}
// Each Pic needs a full palette and all its pixels, since the callbacks index them without checks.
inline void writePics(const fs::path& path, const std::vector<Pic>& pics) {
    fixtures::writePicturesFile(
        path, static_cast<int>(pics.size()),
        [&](int k, int x, int y) { return static_cast<std::uint8_t>(pics[static_cast<std::size_t>(k)].at(x, y)); },
        [&](int k, int i) { return pics[static_cast<std::size_t>(k)].palette[static_cast<std::size_t>(i)]; });
}

// An eight-bit component as the DAC's six bits.
inline int six(unsigned char v) { return (v * 63 + 127) / 255; }
// Packs the three components into 18 bits, so two colours have equal keys exactly when the DAC
// would show them alike: 254 and 255 both become 63, while 250 becomes 62.
inline int sixKey(const unsigned char* p) { return (six(p[0]) << 12) | (six(p[1]) << 6) | six(p[2]); }

}  // namespace picstool

// The check the web page makes of a player's pictures file agrees with
// `tarvolk-pics info` on the same bytes, and names what is wrong.
#include "fixtures.h"
#include "formats/pictures.h"
#include "pics_tool.h"
#include "tools/pic_check.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

using picstool::PicsToolTest;
using picstool::q;
using picstool::runTool;

// Each call reads the file again and returns its own copy, so a case can change or lengthen its
// bytes without touching those of another.
std::vector<std::uint8_t> defaultSet() {
    const std::string bytes = fixtures::readFile(TARVOLK_PICTURES);
    return {bytes.begin(), bytes.end()};
}

// The seed is fixed, so every run gets the same bytes. The message expected for this case depends
// on that: it names colour 0 of picture 0, the first thing the noise gets wrong.
std::vector<std::uint8_t> noise(std::size_t n) {
    std::mt19937 random(7);
    std::vector<std::uint8_t> bytes(n);
    for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
    return bytes;
}

TEST_F(PicsToolTest, TheWebPagesCheckAgreesWithInfo) {
    // A picture's palette comes before its pixels, so the three bytes at 2 * PICTURE_BYTES are
    // red, green and blue of picture 2's colour 0.
    auto whiteBackground = defaultSet();
    // Picture 2's colour 0 made white (stored XOR-ed with the key).
    for (int i = 0; i < 3; ++i) whiteBackground[2 * PICTURE_BYTES + i] = 63 ^ PICTURE_KEY;
    auto cut = defaultSet();
    // The five added bytes are zeros, far fewer than a picture, so the whole pictures before them
    // stay intact.
    cut.resize(cut.size() + 5);
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        std::string says;  // empty: accepted
    };
    const Case cases[] = {
        {"the default set", defaultSet(), ""},
        {"noise of two pictures", noise(2 * PICTURE_BYTES), "picture 0: colour 0 is not black"},
        {"a white background", whiteBackground, "picture 2: colour 0 is not black"},
        {"bytes left over", cut, "is not a whole number of pictures"},
        {"nothing", {}, "holds no picture"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string problem = pics::pictureFileProblem(c.bytes.data(), c.bytes.size());
        if (c.says.empty())
            EXPECT_EQ(problem, "");
        else
            EXPECT_NE(problem.find(c.says), std::string::npos) << problem;
        const auto file = dir / "case.pic";
        // The stream is a temporary that closes at the end of this statement, so all bytes are on
        // disk before the tool opens the file.
        std::ofstream(file, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(c.bytes.data()), static_cast<std::streamsize>(c.bytes.size()));
        EXPECT_EQ(runTool("info " + q(file)).status, c.says.empty() ? 0 : 1);
    }
}

}  // namespace

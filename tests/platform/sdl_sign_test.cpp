// The signs' letters and how a notice is laid out over pictures of any size.
#include "platform/sdl/sdl_sign.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string rowsOf(char c) {
    std::string all;
    const char* const* rows = sdl::glyph(c);
    for (int r = 0; r < sdl::GLYPH_H; ++r) all += std::string(rows[r]) + "/";
    return all;
}

// Every printable character has a letter of 5x7 cells, each its own; lower
// case is shown as upper case and anything else as '?'.
TEST(SignFont, PrintableAsciiHasDistinctLettersOthersShowAsQuestionMarks) {
    std::map<std::string, char> seen;
    for (int c = ' '; c <= '~'; ++c) {
        const char* const* rows = sdl::glyph(static_cast<char>(c));
        for (int r = 0; r < sdl::GLYPH_H; ++r) {
            ASSERT_EQ(std::strlen(rows[r]), static_cast<std::size_t>(sdl::GLYPH_W)) << char(c);
            EXPECT_EQ(std::strspn(rows[r], "#."), static_cast<std::size_t>(sdl::GLYPH_W)) << char(c);
        }
        if (c >= 'a' && c <= 'z') {
            EXPECT_EQ(rowsOf(static_cast<char>(c)), rowsOf(static_cast<char>(c - 'a' + 'A'))) << char(c);
            continue;
        }
        const auto [at, fresh] = seen.emplace(rowsOf(static_cast<char>(c)), static_cast<char>(c));
        EXPECT_TRUE(fresh) << char(c) << " looks like " << at->second;
    }
    for (int c : {0, 1, 9, 10, 127, 128, 0xC3, 0xFF}) EXPECT_EQ(rowsOf(static_cast<char>(c)), rowsOf('?')) << c;
}

std::vector<std::string> words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> all;
    for (std::string w; in >> w;) all.push_back(w);
    return all;
}

struct LayoutCase {
    int w, h;  // the window
    const char* text;
    std::size_t lines;  // 0: cut short
    bool wordsWhole = true;
};

// The notice keeps inside the picture's lower half, centred across it, on
// one line when it fits and two about even ones when not, its words whole
// and in order (a word longer than a line broken inside); what two lines
// cannot hold even in the smallest cells is cut short.
TEST(NoticeSign, FitsThePictureOnOneLineOrTwo) {
    const std::string sixty = "High scores not saved: disk full, no room left on device (28)";
    const std::string long_ = std::string(75, 'x') + " " + std::string(74, 'y');
    const std::string word(100, 'w');
    const LayoutCase cases[] = {
        {960, 720, "The replay could not be written", 1},
        {960, 720, sixty.c_str(), 2},
        {320, 240, "Disk full", 1},
        {320, 240, sixty.c_str(), 2},
        {1920, 1080, sixty.c_str(), 2},
        {7680, 4320, sixty.c_str(), 2},
        {333, 277, "Saved table unreadable: kept a copy", 1},
        {960, 720, long_.c_str(), 2},
        {960, 720, word.c_str(), 2, false},
        {320, 240, long_.c_str(), 0},
    };
    for (const LayoutCase& c : cases) {
        const sdl::Viewport v = sdl::fitFourThree(c.w, c.h);
        const sdl::Sign s = sdl::noticeSign(v, c.text);
        const std::string name = std::to_string(c.w) + "x" + std::to_string(c.h) + " " + c.text;
        ASSERT_GT(s.box.w, 0) << name;
        EXPECT_GE(s.box.x, v.x) << name;
        EXPECT_LE(s.box.x + s.box.w, v.x + v.w) << name;
        EXPECT_GE(2 * (s.box.y - v.y), v.h) << name;
        EXPECT_LE(s.box.y + s.box.h, v.y + v.h) << name;
        EXPECT_LE(std::abs(2 * s.box.x + s.box.w - (2 * v.x + v.w)), 1) << name;
        if (c.lines == 0) {
            EXPECT_EQ(s.lines.size(), 2u) << name;
            EXPECT_LT(s.lines[0].size() + s.lines[1].size(), std::strlen(c.text)) << name;
            continue;
        }
        EXPECT_EQ(s.lines.size(), c.lines) << name;
        std::string joined;
        for (const std::string& l : s.lines) joined += l + " ";
        if (c.wordsWhole) {
            EXPECT_EQ(words(joined), words(c.text)) << name;
            // Two lines about even: they differ by less than a word.
            std::size_t longest = 0;
            for (const std::string& w : words(c.text)) longest = std::max(longest, w.size());
            if (s.lines.size() == 2) {
                const std::size_t a = s.lines[0].size(), b = s.lines[1].size();
                EXPECT_LE(std::max(a, b) - std::min(a, b), longest + 1) << name;
            }
        }
        const auto letters = [](std::string t) {
            t.erase(std::remove(t.begin(), t.end(), ' '), t.end());
            return t;
        };
        EXPECT_EQ(letters(joined), letters(c.text)) << name;
    }
}

// Nothing to draw for an empty picture or text.
TEST(NoticeSign, EmptyPictureOrTextDrawsNothing) {
    EXPECT_EQ(sdl::noticeSign(sdl::Viewport{}, "Disk full").box.w, 0);
    EXPECT_EQ(sdl::noticeSign(sdl::fitFourThree(960, 720), "").box.w, 0);
    EXPECT_EQ(sdl::noticeSign(sdl::fitFourThree(960, 720), "   ").box.w, 0);
}

}  // namespace

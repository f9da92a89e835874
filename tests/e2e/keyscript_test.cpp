/*
 * Checks how the text of a timed key script becomes a list of keys, and how a bad line is
 * reported. A helper feeds each text to the parser through a string stream. The tests then compare
 * the keys, the error and its line number; one bad line leaves no keys at all.
 */
#include "app/keyscript.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {
KeyScript parse(const std::string& text) {
    std::istringstream in(text);
    return parseKeyScript(in);
}
}  // namespace

TEST(KeyScript, ReadsLinesSkippingBlanksAndComments) {
    // Two keys may share a time, as both do at 200.
    const KeyScript s = parse("# a comment\n\n100 Up\r\n  200\tEnter  \n200 Break\n");
    ASSERT_TRUE(s.error.empty()) << s.error;
    ASSERT_EQ(s.keys.size(), 3u);
    EXPECT_EQ(s.keys[0].ms, 100u);
    EXPECT_EQ(s.keys[0].word, 0x4800);
    EXPECT_EQ(s.keys[1].word, 0x1C0D);
    EXPECT_TRUE(s.keys[2].isBreak);
    EXPECT_FALSE(s.keys[1].isBreak);
}

TEST(KeyScript, MalformedLinesAreNamed) {
    struct Case {
        const char* text;
        int line;
    };
    for (const Case c : {Case{"Up\n", 1}, Case{"100\n", 1}, Case{"x100 Up\n", 1}, Case{"100 Up\n50 Down\n", 2},
                         Case{"100 Up\n\n200 Nope\n", 3}, Case{"-5 Up\n", 1}, Case{"99999999999999999999 Up\n", 1}}) {
        const KeyScript s = parse(c.text);
        EXPECT_FALSE(s.error.empty()) << c.text;
        EXPECT_EQ(s.errorLine, c.line) << c.text;
        EXPECT_TRUE(s.keys.empty());
    }
}

TEST(KeyScript, BadTextIsShownEscapedAndCut) {
    struct Case {
        std::string text;
        const char* error;
    };
    const Case cases[] = {
        {"100 \x1b[2J\n", "unknown key \"\\x1B[2J\""},
        {"1\x07 Up\n", "bad time \"1\\x07\""},
        {"100 " + std::string(5000, 'k') + "\n", "unknown key \"kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk...\""},
    };
    for (const Case& c : cases) {
        const KeyScript s = parse(c.text);
        EXPECT_EQ(s.error, c.error);
    }
}

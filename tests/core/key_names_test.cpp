/*
 * Checks how a key's written name becomes its 16-bit key word, from a table of named keys, single
 * characters and hexadecimal numbers.
 */
#include "core/key_names.h"

#include <gtest/gtest.h>

TEST(KeyNames, NamesCharactersAndWords) {
    struct Case {
        const char* key;
        long word;
    };
    // Names are case-sensitive and a blank must be written Space. Failure is -1, not 0, because 0
    // is the word of Break.
    for (const Case c :
         {Case{"Up", 0x4800},    Case{"Down", 0x5000},   Case{"Left", 0x4B00},   Case{"Right", 0x4D00},
          Case{"Space", 0x3920}, Case{"Esc", 0x011B},    Case{"Enter", 0x1C0D},  Case{"Backspace", 0x0E08},
          Case{"Tab", 0x0F09},   Case{"Break", 0x0000},  Case{"Pause", 0x4500},  Case{"F12", 0x8600},
          Case{"a", 0x1E61},     Case{"A", 0x1E41},      Case{"1", 0x0231},      Case{"|", 0x2B7C},
          Case{"?", 0x353F},     Case{"0x4D00", 0x4D00}, Case{"0X4d00", 0x4D00}, Case{"0xffff", 0xFFFF},
          Case{"Sideways", -1},  Case{"up", -1},         Case{" ", -1},          Case{"", -1},
          Case{"0x", -1},        Case{"0x12345", -1},    Case{"0xZZ", -1},       Case{"ab", -1}})
        EXPECT_EQ(keyWordOf(c.key), c.word) << c.key;
}

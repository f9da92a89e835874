/*
 * Feeds settings text to a settings::Reader and checks both things that come out of it: the
 * Settings from finish() and the list of messages. The table-driven test puts a file, a folder, a
 * fifo or nothing at a path and reads that path, while the later tests pass text and single
 * options straight in. The reader gathers input first and judges key clashes on the combined
 * result, so finish() is called before settings and messages are compared. The last test covers
 * how the path of the settings file is chosen.
 */
#include "fixtures.h"
#include "platform/settings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <sys/stat.h>

using settings::Scaling;
using settings::Settings;

namespace {

// Missing has no branch in the test body, so nothing is created at the path. The text of a case is
// used for Text alone.
enum class Kind { Text, Missing, Folder, Fifo };

struct FileCase {
    const char* name;
    Kind kind;
    const char* text;
    Settings want;
    // The list must match in full and in order. An empty one means the reader has to stay silent.
    std::vector<std::string> said;  // "@" stands for the file's path
};

// Keys and pad keep their defaults, so a case built with this also checks that refused key or pad
// lines left them alone.
Settings with(Scaling scaling, bool crt, int volume, bool mute) {
    Settings s;
    s.scaling = scaling;
    s.crt = crt;
    s.volume = volume;
    s.mute = mute;
    return s;
}

// Slots run up, down, left, right, space, enter, esc. The numbers agree with USB HID usage IDs,
// where letters count up from a = 0x04, so d is 0x07 and w is 0x04 + 22 = 0x1A. The last three are
// the defaults, as the GoodKeys text doesn't set them.
Settings wasdKeys() {
    Settings s;
    s.keys = {0x1A, 0x16, 0x04, 0x07, 0x2C, 0x28, 0x29};  // w s a d
    s.pad[settings::SPACE] = 1;                           // b
    return s;
}

std::string expand(const std::string& said, const std::string& path) {
    std::string out = said;
    // Only the first "@" is replaced. Without the npos check, replace() would throw for a message
    // that has none.
    if (const auto at = out.find('@'); at != std::string::npos) out.replace(at, 1, path);
    return out;
}

class SettingsFile : public ::testing::TestWithParam<FileCase> {};

// What the game uses and what it says, for each kind of file.
TEST_P(SettingsFile, UsesWhatIsGoodAndNamesWhatIsNot) {
    const FileCase& c = GetParam();
    fixtures::TempDir dir(fixtures::TempDir::Stay, "settings");
    const std::string path = (dir.path() / "tarvolk.conf").string();
    if (c.kind == Kind::Text) fixtures::writeFile(path, c.text);
    if (c.kind == Kind::Folder) std::filesystem::create_directory(path);
    if (c.kind == Kind::Fifo) {
        // Nothing opens the writing end, so a plain blocking open for reading would hang here.
        // ASSERT stops the case if mkfifo fails, since the path would then be absent and the case
        // would test a missing file instead.
        ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    }

    settings::Reader reader("tarvolk");
    reader.readFile(path);
    const Settings got = reader.finish();
    EXPECT_EQ(got.scaling, c.want.scaling);
    EXPECT_EQ(got.crt, c.want.crt);
    EXPECT_EQ(got.volume, c.want.volume);
    EXPECT_EQ(got.mute, c.want.mute);
    EXPECT_EQ(got.keys, c.want.keys);
    EXPECT_EQ(got.pad, c.want.pad);
    std::vector<std::string> want;
    for (const std::string& s : c.said) want.push_back(expand(s, path));
    EXPECT_EQ(reader.messages(), want);
}

const FileCase FILE_CASES[] = {
    {"Good",
     Kind::Text,
     "# my settings\n\nscaling = whole\ncrt=on   # at night\n  volume =  40\nmute = no\n",
     with(Scaling::Whole, true, 40, false),
     {}},
    {"GoodKeys",
     Kind::Text,
     "key.up = w\nkey.down = s\nkey.left = a\r\nkey.right = d\npad.space = b\n",
     wasdKeys(),
     {}},
    {"UnknownKey",
     Kind::Text,
     "volume = 70\ncolour = red\nkey.jump = j\nscaling = whole\n",
     with(Scaling::Whole, false, 70, false),
     {"tarvolk: @:2: unknown setting \"colour\"; ignored",
      "tarvolk: @:3: unknown setting \"key.jump\" (the game's keys are up, down, left, right, space, enter and "
      "esc); ignored"}},
    {"BadValues",
     Kind::Text,
     "scaling = huge\ncrt = maybe\nvolume = 101\nvolume = -1\nvolume = 5x\nmute = on\nkey.up = f12\npad.esc = z\n"
     "just words\n",
     with(Scaling::Fit, false, 100, true),
     {"tarvolk: @:1: scaling is fit or whole, not \"huge\"; using fit",
      "tarvolk: @:2: crt is on or off, not \"maybe\"; using off",
      "tarvolk: @:3: volume is a number from 0 to 100, not \"101\"; using 100",
      "tarvolk: @:4: volume is a number from 0 to 100, not \"-1\"; using 100",
      "tarvolk: @:5: volume is a number from 0 to 100, not \"5x\"; using 100",
      "tarvolk: @:7: no key that can be given is called \"f12\"; using the default",
      "tarvolk: @:8: no gamepad button is called \"z\"; using the default",
      "tarvolk: @:9: not a setting (key = value): \"just words\"; ignored"}},
    {"KeyLeftUnreachable",
     Kind::Text,
     "volume = 0\nkey.up = w\nkey.space = down\n",
     with(Scaling::Fit, false, 0, false),
     {"tarvolk: @:3: down and space are both on \"down\", which leaves one of them unreachable; using the default "
      "keys"}},
    {"ButtonLeftUnreachable",
     Kind::Text,
     "key.up = w\npad.esc = a\n",
     [] {
         Settings s;
         // Keys and buttons fall back separately: the clash on button "a" resets the buttons, but
         // up stays on w.
         s.keys[settings::UP] = 0x1A;
         return s;
     }(),
     {"tarvolk: @:2: space and esc are both on \"a\", which leaves one of them unreachable; using the default "
      "buttons"}},
    {"Missing", Kind::Missing, "", Settings{}, {}},
    {"UnreadableFolder", Kind::Folder, "", Settings{}, {"tarvolk: cannot read @: it is a folder; using the defaults"}},
    {"UnreadableFifo",
     Kind::Fifo,
     "",
     Settings{},
     {"tarvolk: cannot read @: it is not a regular file; using the defaults"}},
};

// GoogleTest allows only letters, digits and underscores in these names and needs them unique, so
// case names must keep to that.
INSTANTIATE_TEST_SUITE_P(Files, SettingsFile, ::testing::ValuesIn(FILE_CASES),
                         [](const auto& p) { return std::string(p.param.name); });

// Options come after the file and win over it; a swap of two keys leaves
// both reachable and is kept.
TEST(Settings, OptionsWinOverTheFileAndSwapsAreKept) {
    settings::Reader reader("tarvolk");
    reader.readText("volume = 30\nscaling = whole\nkey.up = down\n", "f.conf");
    EXPECT_TRUE(reader.set("volume", "80", "--volume"));
    // After the file alone, up and down are both on "down". This option completes the swap, so a
    // clash check made before finish() would wrongly refuse it.
    EXPECT_TRUE(reader.set("key.down", "up", "--key"));
    EXPECT_FALSE(reader.set("scaling", "wide", "--scaling"));
    // lastProblem() gives the bare reason, without the program name or the option it came from.
    EXPECT_EQ(reader.lastProblem(), "scaling is fit or whole, not \"wide\"");
    const Settings s = reader.finish();
    EXPECT_EQ(s.volume, 80);
    EXPECT_EQ(s.scaling, Scaling::Whole) << "a refused option keeps what the file said";
    EXPECT_EQ(s.keys[settings::UP], settings::DEFAULT_KEYS[settings::DOWN]);
    EXPECT_EQ(s.keys[settings::DOWN], settings::DEFAULT_KEYS[settings::UP]);
    // ASSERT guards the index below against an empty list. A count of one also shows that the swap
    // drew no message.
    ASSERT_EQ(reader.messages().size(), 1u);
    EXPECT_EQ(reader.messages()[0], "tarvolk: --scaling: scaling is fit or whole, not \"wide\"; using fit");
}

TEST(Settings, EveryGivableKeyNameReadsBack) {
    for (const char* name : {"a", "z", "0", "9", "f1", "f8", "f10", "kp0", "kp9", "kpenter", "backslash", "tab",
                             "slash", "pagedown", "backquote"}) {
        // A fresh reader for each name keeps one choice from affecting the next. A name added here
        // must not be another key's default: the clash would bring back the default keys and esc
        // would read back under a different name.
        settings::Reader reader("t");
        ASSERT_TRUE(reader.set("key.esc", name, "x")) << name;
        EXPECT_EQ(settings::keyName(reader.finish().keys[settings::ESC]), name);
    }
    // "W" shows that names are case-sensitive, and "aa" that a valid first letter isn't enough.
    for (const char* name : {"f9", "f11", "f12", "pause", "lctrl", "W", "", "aa"}) {
        settings::Reader reader("t");
        EXPECT_FALSE(reader.set("key.esc", name, "x")) << name << " is the window's or no key";
    }
}

// The first argument is the XDG config directory, the second the home directory. Null, empty and
// relative values of the first all fall back to .config under home, and with no home either the
// result is an empty path.
TEST(Settings, ConfigPathFollowsXdgOnlyWhenAbsolute) {
    EXPECT_EQ(settings::configPath("/x/cfg", "/home/p"), "/x/cfg/tarvolk/tarvolk.conf");
    EXPECT_EQ(settings::configPath("", "/home/p"), "/home/p/.config/tarvolk/tarvolk.conf");
    EXPECT_EQ(settings::configPath(nullptr, "/home/p"), "/home/p/.config/tarvolk/tarvolk.conf");
    EXPECT_EQ(settings::configPath("rel/cfg", "/home/p"), "/home/p/.config/tarvolk/tarvolk.conf");
    EXPECT_EQ(settings::configPath(nullptr, ""), "");
}

}  // namespace

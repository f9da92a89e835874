// The window game's settings from outside: what `tarvolk` says on stderr about
// its settings file and options before it opens a window. Without a display
// it stops right after, so no window is needed.
#include "fixtures.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

// What stands at the settings path before the game starts.
enum class File { None, Text, Folder };

struct GameCase {
    // Becomes the end of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    File file;
    const char* text;
    const char* options;
    int status;
    // The whole of stderr, one element per line and in order.
    std::vector<std::string> said;  // "@" stands for the settings file's path
};

// Ends the list of every case that gets past its options, with status 1; a case refused with 64
// stops before it.
const char* const NO_DISPLAY =
    "tarvolk: cannot open a window: no X11 or Wayland display answers "
    "(DISPLAY not set, WAYLAND_DISPLAY not set)";

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of its raw
// bytes.
void PrintTo(const GameCase& c, std::ostream* os) { *os << c.name; }

class GameSettings : public ::testing::TestWithParam<GameCase> {};

TEST_P(GameSettings, SaysWhatIsWrongAndGoesOn) {
    const GameCase& c = GetParam();
    fixtures::TempDir dir;
    const std::filesystem::path config = dir.path() / "config" / "tarvolk";
    std::filesystem::create_directories(config);
    const std::string path = (config / "tarvolk.conf").string();
    if (c.file == File::Text) fixtures::writeFile(path, c.text);
    if (c.file == File::Folder) std::filesystem::create_directory(path);
    // The display variables are emptied or unset so that the tester's own desktop cannot change
    // the outcome, and XDG_CONFIG_HOME leads the game to the file made above.
    const std::string command = "env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER DISPLAY= XDG_CONFIG_HOME='" +
                                (dir.path() / "config").string() + "' " + TARVOLK_GAME + " " + c.options +
                                " >out.txt 2>err.txt";
    const int rc = std::system(command.c_str());
    // std::system returns a wait status, so the exit code can be taken out only after a normal
    // exit.
    ASSERT_TRUE(WIFEXITED(rc));
    EXPECT_EQ(WEXITSTATUS(rc), c.status);
    std::vector<std::string> lines;
    std::istringstream err(fixtures::readFile("err.txt"));
    for (std::string line; std::getline(err, line);) lines.push_back(line);
    std::vector<std::string> want;
    for (std::string s : c.said) {
        // Only the first "@" of a line is replaced: "tarvolk: @:2: ..." becomes the full path
        // followed by ":2: ...".
        if (const auto at = s.find('@'); at != std::string::npos) s.replace(at, 1, path);
        want.push_back(s);
    }
    // Comparing whole lists makes an extra, missing or reordered line fail too.
    EXPECT_EQ(lines, want);
    EXPECT_EQ(fixtures::readFile("out.txt"), "");
    EXPECT_EQ(std::filesystem::exists(path), c.file != File::None) << "the game writes no settings file";
    if (c.file == File::Text) {
        EXPECT_EQ(fixtures::readFile(path), c.text) << "nor changes one";
    }
}

const GameCase GAME_CASES[] = {
    {"Good", File::Text, "scaling = whole\ncrt = on\nvolume = 20\nkey.up = w\npad.space = b\n", "", 1, {NO_DISPLAY}},
    {"Missing", File::None, "", "", 1, {NO_DISPLAY}},
    {"UnknownKeyAndBadValue",
     File::Text,
     "# mine\nloudness = 3\nscaling = 2x\n",
     "",
     1,
     {"tarvolk: @:2: unknown setting \"loudness\"; ignored",
      "tarvolk: @:3: scaling is fit or whole, not \"2x\"; using fit", NO_DISPLAY}},
    {"Unreadable", File::Folder, "", "", 1, {"tarvolk: cannot read @: it is a folder; using the defaults", NO_DISPLAY}},
    {"OptionsWinOverABadFile",
     File::Text,
     "volume = 300\n",
     "--volume 50 --scaling whole --crt off --mute on",
     1,
     {"tarvolk: @:1: volume is a number from 0 to 100, not \"300\"; using 100", NO_DISPLAY}},
    {"BadOptionRefused",
     File::Text,
     "volume = 30\n",
     "--volume 300",
     64,
     {"tarvolk: --volume: volume is a number from 0 to 100, not \"300\""}},
    {"KeyOptionWithoutAKey",
     File::None,
     "",
     "--key up",
     64,
     {"tarvolk: --key takes the game's key, = and a key: --key up=w"}},
    {"UnreachableKeyRefused",
     File::Text,
     "key.up = w\n",
     "--key space=down",
     1,
     {"tarvolk: --key: down and space are both on \"down\", which leaves one of them unreachable; using the "
      "default keys",
      NO_DISPLAY}},
};

// The lambda names each test after its case, as in
// Files/GameSettings.SaysWhatIsWrongAndGoesOn/Good.
INSTANTIATE_TEST_SUITE_P(Files, GameSettings, ::testing::ValuesIn(GAME_CASES),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace

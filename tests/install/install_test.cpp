// cmake --install into a throw-away prefix (or DESTDIR), then the installed
// game started as a player's desktop would start it.
#include "fixtures.h"
#include "install_tree.h"
#include "screens.h"
#include "xsession.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <memory>
#include <ostream>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using fixtures::readFile;
using installtree::install;

// One identifier names the desktop file, the icons and the metainfo file, and appears inside them
// too. A desktop matches these by name, so they have to agree to the letter.
const std::string APP_ID = "io.github.tarvolk.Tarvolk";

// Width and height from a PNG's header.
std::pair<int, int> pngSize(const fs::path& p) {
    std::string b = readFile(p);
    // The header needs 24 bytes: an 8-byte signature, the first chunk's length and type in 8 more,
    // then width and height in 4 each. Anything shorter or without the PNG mark gives 0 by 0,
    // which matches no expected size.
    if (b.size() < 24 || b.compare(1, 3, "PNG") != 0) return {0, 0};
    // PNG numbers are stored high byte first, so 00 00 01 00 reads as 256. The casts keep bytes of
    // 0x80 and above from turning negative when char is signed.
    auto be = [&](std::size_t at) {
        return (static_cast<unsigned char>(b[at]) << 24) | (static_cast<unsigned char>(b[at + 1]) << 16) |
               (static_cast<unsigned char>(b[at + 2]) << 8) | static_cast<unsigned char>(b[at + 3]);
    };
    return {be(16), be(20)};
}

// Needs a regular file with the owner's execute bit. stat follows links, so a link to such a file
// passes too, while a missing file gives false.
bool executable(const fs::path& p) {
    struct stat s {};
    return stat(p.c_str(), &s) == 0 && S_ISREG(s.st_mode) && (s.st_mode & S_IXUSR);
}

// Key=value lines of the [Desktop Entry] group.
std::map<std::string, std::string> desktopEntry(const fs::path& p) {
    std::map<std::string, std::string> keys;
    std::istringstream in(readFile(p));
    std::string line;
    bool inGroup = false;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        if (line[0] == '[') {
            // Any other group header switches reading off again, so a key of the same name in a
            // later group cannot replace the main entry's.
            inGroup = line == "[Desktop Entry]";
            continue;
        }
        auto eq = line.find('=');
        // Splits at the first equals sign, so a value may contain more of them. Spaces are kept,
        // and a repeated key keeps its last value.
        if (inGroup && eq != std::string::npos) keys[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return keys;
}

// One way of installing: straight into a prefix, or with DESTDIR as a packager would. The name
// becomes part of the test's name.
struct Layout {
    const char* name;
    bool destdir;
};
// GoogleTest finds this by the argument's type, so it has to stay in the same namespace as Layout.
// Without it, a failure would print the struct's raw bytes.
void PrintTo(const Layout& l, std::ostream* os) { *os << l.name; }

class InstallTree : public ::testing::TestWithParam<Layout> {
protected:
    // Has to be declared before root_, which refers to its path, as members are set up in the
    // order they are declared.
    fixtures::TempDir tmp_{fixtures::TempDir::Stay, "install"};
    const fs::path& root_ = tmp_.path();
};

TEST_P(InstallTree, PutsEachFileWhereLinuxLooksForIt) {
    const fs::path prefix = install(root_, GetParam().destdir);
    EXPECT_TRUE(executable(prefix / "bin/tarvolk"));
    EXPECT_TRUE(executable(prefix / "bin/tarvolk-pics"));
    EXPECT_TRUE(executable(prefix / "bin/tarvolk-sim"));
    EXPECT_TRUE(executable(prefix / "libexec/tarvolk/tarvolk"));
    EXPECT_EQ(readFile(prefix / "share/tarvolk/tarvolk.pic"), readFile(TARVOLK_PICTURES));

    auto entry = desktopEntry(prefix / "share/applications" / (APP_ID + ".desktop"));
    // Looking up a missing key adds an empty string, so an absent line shows up as a plain
    // mismatch and not as a crash.
    EXPECT_EQ(entry["Type"], "Application");
    EXPECT_EQ(entry["Name"], "Tarvolk");
    EXPECT_EQ(entry["Exec"], "tarvolk");
    EXPECT_EQ(entry["Icon"], APP_ID);
    EXPECT_NE(entry["Categories"].find("Game;"), std::string::npos);

    for (int size : {64, 256}) {
        fs::path icon = prefix / "share/icons/hicolor" / (std::to_string(size) + "x" + std::to_string(size)) / "apps" /
                        (APP_ID + ".png");
        EXPECT_EQ(pngSize(icon), std::make_pair(size, size)) << icon;
    }

    // The manual pages name the default pictures where this prefix keeps them.
    const fs::path pictures = (GetParam().destdir ? fs::path("/usr") : prefix) / "share/tarvolk/tarvolk.pic";
    // With DESTDIR the files land under the staging folder, but the pages must name /usr, where
    // the package will end up. Any @ counts as an unfilled placeholder, so the pages cannot use
    // that sign for anything else.
    for (const char* page : {"tarvolk.6", "tarvolk-sim.6", "tarvolk-pics.6"}) {
        const std::string text = readFile(prefix / "share/man/man6" / page);
        EXPECT_EQ(text.rfind(".TH ", 0), 0u) << page;
        EXPECT_NE(text.find(pictures.string()), std::string::npos) << page << " does not name " << pictures;
        EXPECT_EQ(text.find('@'), std::string::npos) << page << ": a placeholder was left unfilled";
    }

    std::string meta = readFile(prefix / "share/metainfo" / (APP_ID + ".metainfo.xml"));
    EXPECT_NE(meta.find("<id>" + APP_ID + "</id>"), std::string::npos);
    EXPECT_NE(meta.find("<launchable type=\"desktop-id\">" + APP_ID + ".desktop</launchable>"), std::string::npos);
    EXPECT_EQ(meta.find('@'), std::string::npos) << "a placeholder was left unfilled";
}

TEST_P(InstallTree, LauncherAnswersVersionAndHelpWithoutMakingTheDataFolder) {
    const fs::path prefix = install(root_, GetParam().destdir);
    const fs::path home = root_ / "home";
    fs::create_directories(home);
    // An empty XDG_DATA_HOME counts as not set, so a data folder would be made under home/.local,
    // the place checked at the end. With DISPLAY empty, both options have to answer without a
    // screen.
    std::map<std::string, std::string> env{{"HOME", home.string()}, {"XDG_DATA_HOME", ""}, {"DISPLAY", ""}};
    int status = -1;
    EXPECT_EQ(xsession::capture({(prefix / "bin/tarvolk").string(), "--version"}, env, &status),
              std::string("tarvolk ") + TARVOLK_VERSION + "\n");
    EXPECT_EQ(status, 0);
    EXPECT_NE(xsession::capture({(prefix / "bin/tarvolk").string(), "--help"}, env, &status).find("usage: tarvolk"),
              std::string::npos);
    EXPECT_EQ(status, 0);
    EXPECT_FALSE(fs::exists(home / ".local"));
}

// The name becomes the end of the test's name, so it must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Layouts, InstallTree, ::testing::Values(Layout{"Prefix", false}, Layout{"Destdir", true}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(InstallMetainfo, PassesAppstreamValidation) {
    const std::string tool = xsession::onPath("appstreamcli");
    // The validator is an optional tool, so a machine without it skips the test and does not fail
    // it.
    if (tool.empty()) GTEST_SKIP() << "appstreamcli is not installed";
    int status = -1;
    std::string out = xsession::capture(
        {tool, "validate", "--no-net", TARVOLK_BUILD_DIR "/packaging/" + APP_ID + ".metainfo.xml"}, {}, &status);
    EXPECT_EQ(status, 0) << out;
}

// The installed game started from a desktop: it runs in the data folder,
// which gets the default pictures the first time and keeps a player's own.
struct Start {
    // Also used as the file name of the screenshot, so two cases must not share it.
    const char* name;
    bool xdgSet;       // XDG_DATA_HOME given, or only HOME
    bool ownPictures;  // a tarvolk.pic already in the data folder
};
void PrintTo(const Start& s, std::ostream* os) { *os << s.name; }

class InstalledGame : public ::testing::TestWithParam<Start> {
protected:
    // The game is stopped before the X server it draws on, and both before the temporary folder
    // that holds their files is destroyed.
    void TearDown() override {
        game_.reset();
        x_.reset();
    }
    fixtures::TempDir tmp_{fixtures::TempDir::Stay, "installed"};
    const fs::path& root_ = tmp_.path();
    std::unique_ptr<xsession::XServer> x_;
    std::unique_ptr<xsession::Child> game_;
};

TEST_P(InstalledGame, RunsInTheDataFolderWithItsPictures) {
    const Start& c = GetParam();
    // Installed for /usr but started from the staging folder, so the launcher has to work from a
    // place other than its configured prefix.
    const fs::path prefix = install(root_ / "staging", true);
    const fs::path home = root_ / "home", xdg = root_ / "xdg";
    const fs::path data = (c.xdgSet ? xdg : home / ".local/share") / "tarvolk";
    fs::create_directories(home);

    const std::string defaults = readFile(TARVOLK_PICTURES);
    std::string pictures = defaults;
    // The replacement is as long as the picture it covers, so the other pictures keep their
    // offsets. The different title lets the screen check tell the player's file from the default
    // one. In the other cases the data folder does not exist yet, and the launcher has to make it.
    if (c.ownPictures) {
        // The player's own file: its title is the default set's first level.
        pictures.replace(0, PICTURE_BYTES, defaults, 3 * PICTURE_BYTES, PICTURE_BYTES);
        fs::create_directories(data);
        fixtures::writeFile(data / "tarvolk.pic", pictures);
    }

    x_ = std::make_unique<xsession::XServer>(root_);
    // The dummy driver lets SDL run on a machine with no sound device.
    std::map<std::string, std::string> env{{"DISPLAY", x_->name()},
                                           {"HOME", home.string()},
                                           {"XDG_DATA_HOME", c.xdgSet ? xdg.string() : ""},
                                           {"SDL_AUDIODRIVER", "dummy"}};
    // Started from elsewhere, as a desktop would.
    game_ = std::make_unique<xsession::Child>(std::vector<std::string>{(prefix / "bin/tarvolk").string()}, root_, env,
                                              root_ / "stdout", root_ / "stderr");
    auto w = x_->findWindow("Tarvolk", xsession::patience());
    ASSERT_TRUE(w) << readFile(root_ / "stderr");
    auto rect = x_->geometry(*w);

    // By the time the window is up, the launcher has done its copying. A first run must have the
    // default bytes here, and a player's own file must be unchanged.
    EXPECT_EQ(readFile(data / "tarvolk.pic"), pictures);
    const auto title = screens::scaled(screens::picture(pictures, 0), rect.w, rect.h);
    // The window can appear before the title is fully drawn, so the screen is read again until no
    // pixel differs or the wait runs out. The last picture is written out before the check, so a
    // failure leaves something to look at.
    auto [shot, ok] = xsession::pollScreen(
        *x_, rect, [&](const xsession::Image& img) { return screens::mismatches(img, title) == 0; });
    xsession::writePng(fs::path(TARVOLK_INSTALL_SHOTS) / (std::string(c.name) + ".png"), shot);
    EXPECT_TRUE(ok) << c.name << ": the title of the data folder's pictures file is not shown";

    x_->askToClose(*w);
    auto status = game_->waitFor(xsession::patience());
    ASSERT_TRUE(status);
    EXPECT_EQ(*status, 0);
    // The game ran in the data folder and in nowhere else.
    EXPECT_FALSE(fs::exists(root_ / "tarvolk.pic"));
    // The folder under HOME may appear only when XDG_DATA_HOME was not given.
    EXPECT_EQ(fs::exists(home / ".local"), !c.xdgSet);
}

// The two first runs differ in where the data folder goes. The third puts a file there beforehand,
// which the launcher has to leave alone.
INSTANTIATE_TEST_SUITE_P(Starts, InstalledGame,
                         ::testing::Values(Start{"FirstRunWithXdgDataHome", true, false},
                                           Start{"FirstRunWithHomeOnly", false, false},
                                           Start{"OwnPicturesKept", true, true}),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace

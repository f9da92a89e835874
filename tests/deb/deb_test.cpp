// The Debian package made by scripts/build-deb: what it holds, what it
// declares, and the game from it, unpacked into a throw-away folder (never
// installed on the system).
#include "fixtures.h"
#include "screens.h"
#include "slack.h"
#include "xsession.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <regex>
#include <set>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using fixtures::readFile;

// The desktop entry, the metainfo file and the icons all carry this id, and their expected paths
// are built from it.
const std::string APP_ID = "io.github.tarvolk.Tarvolk";

// Package tools and lintian can take a while on a busy machine.
const std::chrono::milliseconds TOOL_LIMIT = testslack::patient(std::chrono::minutes{5});

struct Result {
    // Stays -1 when the program does not end within the limit, so a check against 0 fails for a
    // timeout too.
    int status = -1;
    std::string out;  // standard output, then standard error
};

// Runs a program to its end in a scratch folder; both outputs are kept.
Result run(const fs::path& scratch, std::vector<std::string> argv, std::map<std::string, std::string> env = {}) {
    Result r;
    {
        // The inner scope destroys the child before its output files are read.
        xsession::Child c(std::move(argv), {}, std::move(env), scratch / "run.out", scratch / "run.err");
        r.status = c.waitFor(TOOL_LIMIT).value_or(-1);
    }
    // Each run in the same scratch folder uses these two file names again, so the text is copied
    // into the result now.
    r.out = readFile(scratch / "run.out") + readFile(scratch / "run.err");
    return r;
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    // getline drops the line ends, so a newline at the end of the text adds no empty last line.
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

class DebPackage : public ::testing::Test {
protected:
    void SetUp() override {
        // The package's file name contains the architecture, so dpkg is asked first. A failed
        // ASSERT here keeps the test body from running.
        Result arch = run(root_, {"dpkg", "--print-architecture"});
        ASSERT_EQ(arch.status, 0) << arch.out;
        arch_ = arch.out.substr(0, arch.out.find('\n'));
        deb_ = fs::path(TARVOLK_DEB_DIR) / ("tarvolk_" + std::string(TARVOLK_VERSION) + "_" + arch_ + ".deb");
        ASSERT_TRUE(fs::is_regular_file(deb_)) << deb_ << " was not made";
    }
    // The package's files under a folder of their own; returns that folder.
    fs::path unpack() {
        const fs::path dir = root_ / "unpacked";
        fs::create_directories(dir);
        Result r = run(root_, {"dpkg-deb", "-x", deb_.string(), dir.string()});
        // EXPECT, because ASSERT cannot be used in a function that returns a value; the caller
        // gets the folder even after a failure.
        EXPECT_EQ(r.status, 0) << r.out;
        return dir;
    }

    std::string field(const std::string& name) {
        Result r = run(root_, {"dpkg-deb", "-f", deb_.string(), name});
        EXPECT_EQ(r.status, 0) << r.out;
        // Keeps the first line only, which also cuts off anything from standard error, as that
        // comes after standard output.
        return r.out.substr(0, r.out.find('\n'));
    }

    // Must stand before root_, which is bound to its path: members are initialised in the order
    // they are declared.
    fixtures::TempDir tmp_{fixtures::TempDir::Stay, "deb"};
    const fs::path& root_ = tmp_.path();
    fs::path deb_;
    std::string arch_;
};

TEST_F(DebPackage, HoldsExactlyTheGameItsToolsAndTheirDesktopFiles) {
    // Paths are written without the leading ./, which the pattern below strips from the listing.
    // The sets must be equal, so an extra file fails as surely as a missing one.
    std::set<std::string> expected = {
        "usr/games/tarvolk",
        "usr/games/tarvolk-pics",
        "usr/games/tarvolk-sim",
        "usr/libexec/tarvolk/tarvolk",
        "usr/share/tarvolk/tarvolk.pic",
        "usr/share/applications/" + APP_ID + ".desktop",
        "usr/share/metainfo/" + APP_ID + ".metainfo.xml",
        "usr/share/man/man6/tarvolk.6.gz",
        "usr/share/man/man6/tarvolk-sim.6.gz",
        "usr/share/man/man6/tarvolk-pics.6.gz",
        "usr/share/doc/tarvolk/copyright",
        "usr/share/doc/tarvolk/changelog.gz",
    };
    for (const char* size : {"32x32", "48x48", "64x64", "128x128", "256x256"})
        expected.insert(std::string("usr/share/icons/hicolor/") + size + "/apps/" + APP_ID + ".png");
    const std::set<std::string> programs = {"usr/games/tarvolk", "usr/games/tarvolk-pics", "usr/games/tarvolk-sim",
                                            "usr/libexec/tarvolk/tarvolk"};

    // Owners and modes are read from the archive itself: unpacked by an ordinary user, the files
    // would belong to that user and not to root.
    Result list = run(root_, {"dpkg-deb", "--contents", deb_.string()});
    ASSERT_EQ(list.status, 0) << list.out;
    // "-rwxr-xr-x root/root   1234 2026-01-01 00:00 ./usr/games/tarvolk"
    const std::regex entry(R"(^([-dl])([-rwxsStT]{9}) (\S+) +\d+ \S+ \S+ \./(.*)$)");
    std::set<std::string> files;
    for (const std::string& line : lines(list.out)) {
        // The groups are the type letter, the nine mode letters, the owner and the path after ./.
        std::smatch m;
        // A line of another shape ends the test, so no entry can slip by unchecked.
        ASSERT_TRUE(std::regex_match(line, m, entry)) << line;
        const std::string type = m[1], mode = m[2], owner = m[3], path = m[4];
        EXPECT_EQ(owner, "root/root") << path;
        // Folders are checked for mode and place but kept out of the file set. The package's root
        // is listed as ./ and gives an empty path.
        if (type == "d") {
            EXPECT_EQ(mode, "rwxr-xr-x") << path;
            EXPECT_TRUE(path.empty() || path.rfind("usr/", 0) == 0) << path;
            continue;
        }
        // A symbolic link, type l, fails here.
        EXPECT_EQ(type, "-") << path << " is not a plain file";
        EXPECT_EQ(mode, programs.count(path) ? "rwxr-xr-x" : "rw-r--r--") << path;
        files.insert(path);
    }
    EXPECT_EQ(files, expected);
}

// Names of the packages in a Depends field, without versions or alternatives.
std::set<std::string> dependedOn(const std::string& depends) {
    std::set<std::string> names;
    const std::regex name(R"((?:^|[,|])\s*([a-z0-9][a-z0-9+.-]+))");
    // A name starts at the beginning of the text or after a comma or bar, so versions in brackets
    // are passed over: "libc6 (>= 2.14), libpng16-16" gives libc6 and libpng16-16.
    for (auto it = std::sregex_iterator(depends.begin(), depends.end(), name); it != std::sregex_iterator(); ++it)
        names.insert((*it)[1]);
    return names;
}

TEST_F(DebPackage, DeclaresItsVersionArchitectureAndTheLibrariesItUses) {
    EXPECT_EQ(field("Package"), "tarvolk");
    EXPECT_EQ(field("Version"), TARVOLK_VERSION);
    EXPECT_EQ(field("Architecture"), arch_);
    EXPECT_EQ(field("Section"), "games");
    const std::set<std::string> depends = dependedOn(field("Depends"));
    for (const char* lib :
         {"libc6", "libstdc++6", "libsdl2-2.0-0", "libsdl2-image-2.0-0", "libpng16-16", "libimagequant0"})
        EXPECT_EQ(depends.count(lib), 1u) << lib << " missing from Depends: " << field("Depends");
}

TEST_F(DebPackage, UnpackedLauncherAnswersVersionWithoutMakingTheDataFolder) {
    const fs::path dir = unpack();
    const fs::path home = root_ / "home";
    fs::create_directories(home);
    // An empty XDG_DATA_HOME counts as unset, so a data folder would appear under .local in this
    // home. The empty DISPLAY shows that the answer needs no window.
    Result r = run(root_, {(dir / "usr/games/tarvolk").string(), "--version"},
                   {{"HOME", home.string()}, {"XDG_DATA_HOME", ""}, {"DISPLAY", ""}});
    EXPECT_EQ(r.status, 0);
    // Since the result holds both outputs, this also demands that nothing was written to standard
    // error.
    EXPECT_EQ(r.out, std::string("tarvolk ") + TARVOLK_VERSION + "\n");
    EXPECT_FALSE(fs::exists(home / ".local"));
}

// Each program's own usage text against its manual page: every option and
// command the program names is described there.
struct Manual {
    const char* program;
    const char* page;
};
// GoogleTest finds this by the argument's type and uses it to show the parameter in its messages,
// in place of raw bytes.
void PrintTo(const Manual& m, std::ostream* os) { *os << m.program; }

// Joins the package fixture with a parameter, so each case has its own scratch folder and can use
// unpack.
class DebManual : public DebPackage, public ::testing::WithParamInterface<Manual> {};

TEST_P(DebManual, DescribesEveryOptionTheProgramNames) {
    const Manual& m = GetParam();
    const fs::path dir = unpack();
    Result help = run(root_, {(dir / "usr/games" / m.program).string(), "--help"}, {{"DISPLAY", ""}});
    ASSERT_EQ(help.status, 0) << help.out;
    ASSERT_NE(help.out.find(std::string("usage: ") + m.program), std::string::npos) << help.out;

    Result page = run(root_, {"gzip", "-dc", (dir / "usr/share/man/man6" / m.page).string()});
    ASSERT_EQ(page.status, 0) << page.out;
    // Roff writes a plain hyphen as \-.
    std::string text = std::regex_replace(page.out, std::regex(R"(\\-)"), "-");
    // The whole line is put in capitals: for tarvolk-sim it becomes ".TH TARVOLK-SIM 6 ". The
    // lambda takes an unsigned char because toupper is undefined for negative values.
    std::string title = std::string(".TH ") + m.program + " 6 ";
    std::transform(title.begin(), title.end(), title.begin(), [](unsigned char ch) { return std::toupper(ch); });
    // rfind from position 0 tests the very start of the page, so nothing may stand before the
    // title line.
    EXPECT_EQ(text.rfind(title, 0), 0u) << "the title line names another program or section";
    EXPECT_NE(text.find(std::string("Tarvolk ") + TARVOLK_VERSION), std::string::npos) << "version not filled in";
    // This looks at the whole page, so an at sign may not stand there for any other purpose
    // either.
    EXPECT_EQ(text.find('@'), std::string::npos) << "a placeholder was left unfilled";

    // Options anywhere, commands at the start of an indented line.
    const std::regex word(R"((--[a-z][a-z-]*)|^  ([a-z]+) )", std::regex::multiline);
    // Group 1 is an option, group 2 a command after exactly two spaces: "  show FILE" would give
    // show. The set drops repeats.
    std::set<std::string> named;
    for (auto it = std::sregex_iterator(help.out.begin(), help.out.end(), word); it != std::sregex_iterator(); ++it)
        named.insert((*it)[1].matched ? (*it)[1].str() : (*it)[2].str());
    // With an empty set the loop at the end would pass without checking anything.
    EXPECT_FALSE(named.empty()) << "no option found in the usage text:\n" << help.out;
    // --version is answered without being in the usage text.
    Result version = run(root_, {(dir / "usr/games" / m.program).string(), "--version"}, {{"DISPLAY", ""}});
    // Only the exact answer adds the option, so a program that does not know --version need not
    // describe it.
    if (version.status == 0 && version.out == std::string(m.program) + " " + TARVOLK_VERSION + "\n")
        named.insert("--version");
    for (const std::string& w : named)
        EXPECT_NE(text.find(w), std::string::npos) << m.page << " does not describe " << w;
}

INSTANTIATE_TEST_SUITE_P(Programs, DebManual,
                         ::testing::Values(Manual{"tarvolk", "tarvolk.6.gz"}, Manual{"tarvolk-sim", "tarvolk-sim.6.gz"},
                                           Manual{"tarvolk-pics", "tarvolk-pics.6.gz"}),
                         [](const auto& p) {
                             // GoogleTest allows no hyphen in a test name, so tarvolk-sim becomes
                             // tarvolksim.
                             std::string name = p.param.program;
                             name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
                             return name;
                         });

// The checkers Debian and desktops run on such files; each is skipped only
// where its tool is not installed (scripts/setup --test installs them).
struct Check {
    const char* name;
    const char* tool;
    // Passed between the tool and the file to check.
    std::vector<std::string> args;
    std::string file;  // in the unpacked package; empty: the package itself
};
void PrintTo(const Check& c, std::ostream* os) { *os << c.name; }

class DebCheck : public DebPackage, public ::testing::WithParamInterface<Check> {};

TEST_P(DebCheck, Passes) {
    const Check& c = GetParam();
    const std::string tool = xsession::onPath(c.tool);
    if (tool.empty()) GTEST_SKIP() << c.tool << " is not installed (scripts/setup --test installs it)";
    std::vector<std::string> argv{tool};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    // The file goes last, after the options. Unpacking happens only for a check that names a file
    // inside the package.
    argv.push_back(c.file.empty() ? deb_.string() : (unpack() / c.file).string());
    Result r = run(root_, argv);
    EXPECT_EQ(r.status, 0) << r.out;
}

// Lintian judges the package as a whole and fails only on errors, not on warnings; the other two
// each read one unpacked file. With --no-net, appstreamcli does not depend on a network.
INSTANTIATE_TEST_SUITE_P(
    Tools, DebCheck,
    ::testing::Values(
        Check{"Lintian", "lintian", {"--fail-on", "error"}, ""},
        Check{"DesktopEntry", "desktop-file-validate", {}, "usr/share/applications/" + APP_ID + ".desktop"},
        Check{"Metainfo", "appstreamcli", {"validate", "--no-net"}, "usr/share/metainfo/" + APP_ID + ".metainfo.xml"}),
    [](const auto& p) { return std::string(p.param.name); });

// The game from the unpacked package, started as a desktop starts it: it
// runs in the player's data folder with the package's pictures.
TEST_F(DebPackage, UnpackedGameStartsInAWindowWithThePackagesPictures) {
    const fs::path dir = unpack();
    const fs::path home = root_ / "home";
    // Where the data folder falls when XDG_DATA_HOME is empty. Only home is created here; the rest
    // is left to the game's start.
    const fs::path data = home / ".local/share/tarvolk";
    fs::create_directories(home);
    const std::string pictures = readFile(dir / "usr/share/tarvolk/tarvolk.pic");
    // Room for three whole pictures, so cutting the first one out below stays within the data.
    ASSERT_GE(pictures.size(), static_cast<std::size_t>(3 * PICTURE_BYTES));

    // Declared before the game, so it is destroyed after it and the display outlives its user.
    auto x = std::make_unique<xsession::XServer>(root_);
    // SDL's dummy audio driver lets the game run on a machine without a sound device.
    std::map<std::string, std::string> env{
        {"DISPLAY", x->name()}, {"HOME", home.string()}, {"XDG_DATA_HOME", ""}, {"SDL_AUDIODRIVER", "dummy"}};
    // Started in root_ and not in the data folder, which gives the last check its meaning: a game
    // that stayed where it was started would leave its picture file there.
    auto game = std::make_unique<xsession::Child>(std::vector<std::string>{(dir / "usr/games/tarvolk").string()}, root_,
                                                  env, root_ / "game.out", root_ / "game.err");
    auto w = x->findWindow("Tarvolk", xsession::patience());
    ASSERT_TRUE(w) << readFile(root_ / "game.err");
    const auto rect = x->geometry(*w);

    // Read only once the window is up, as the pictures have to be in place by then, byte for byte.
    EXPECT_EQ(readFile(data / "tarvolk.pic"), pictures);
    const auto title = screens::scaled(screens::picture(pictures, 0), rect.w, rect.h);
    // Polled because a window can exist before its first picture is drawn; ok is true only if a
    // shot matched with no mismatch.
    auto [shot, ok] = xsession::pollScreen(
        *x, rect, [&](const xsession::Image& img) { return screens::mismatches(img, title) == 0; });
    // Saved whether or not the title matched, so a failed run can be looked at.
    xsession::writePng(fs::path(TARVOLK_DEB_SHOTS) / "unpacked-title.png", shot);
    EXPECT_TRUE(ok) << "the title of the package's pictures is not shown";

    // The window is asked to close and the process is not killed, so status 0 shows that the game
    // ended by itself.
    x->askToClose(*w);
    auto status = game->waitFor(xsession::patience());
    // The wait yields no value when time runs out, so this must come before the status is read.
    ASSERT_TRUE(status);
    EXPECT_EQ(*status, 0) << readFile(root_ / "game.err");
    EXPECT_FALSE(fs::exists(root_ / "tarvolk.pic")) << "the game ran outside the data folder";
}

}  // namespace

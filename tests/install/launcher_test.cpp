// The installed launcher against a stand-in game that says where it was
// started and with what: which arguments it reads as information requests,
// and what it does with a data folder someone has tampered with.
#include "app/programs.h"
#include "fixtures.h"
#include "install_tree.h"
#include "xsession.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using fixtures::readFile;

// What one run of the launcher left behind. The status stays -1 if the program does not end in
// time, so a hang cannot pass for success.
struct Launch {
    int status = -1;
    std::vector<std::string> out;  // the stand-in's folder, then its arguments
    std::string err;
};

// Shares one installed tree among the tests of a suite, while each test gets its own home and
// caller folders. The suite of tampered folders inherits this set-up and so makes a tree of its
// own.
class Launcher : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        tree_ = new fixtures::TempDir(fixtures::TempDir::Stay, "launcher");
        const fs::path prefix = installtree::install(tree_->path() / "prefix", false);
        launcher_ = new fs::path(prefix / "bin/tarvolk");
        const fs::path game = prefix / "libexec/tarvolk/tarvolk";
        fs::remove(game);
        // Takes the real game's place and prints its current folder, then each argument on a line
        // of its own. printf with a fixed format passes on arguments such as --version untouched.
        fixtures::writeFile(game, "#!/bin/sh\npwd\nfor a do printf '%s\\n' \"$a\"; done\n");
        fs::permissions(game, fs::perms::owner_all);
    }
    static void TearDownTestSuite() {
        delete launcher_;
        delete tree_;
    }

    // The launcher started in the folder caller_, as a player with this HOME
    // and no XDG_DATA_HOME (unless env says otherwise).
    Launch launch(const std::vector<std::string>& args, std::map<std::string, std::string> env = {}) {
        // insert leaves a key that is already there alone, so a test's own HOME, even an empty
        // one, wins over these defaults.
        env.insert({"HOME", home_.string()});
        env.insert({"XDG_DATA_HOME", ""});
        std::vector<std::string> argv{launcher_->string()};
        argv.insert(argv.end(), args.begin(), args.end());
        Launch r;
        {
            // The inner block ends the child before its output files are read.
            xsession::Child c(argv, caller_, env, root_ / "out", root_ / "err");
            r.status = c.waitFor(xsession::patience()).value_or(-1);
        }
        std::istringstream out(readFile(root_ / "out"));
        for (std::string line; std::getline(out, line);) r.out.push_back(line);
        r.err = readFile(root_ / "err");
        // Both files lie under root_, where snapshot would find them. Left behind, they would look
        // like changes made by the launcher.
        fs::remove(root_ / "out");
        fs::remove(root_ / "err");
        return r;
    }

    // The data folder is left out on purpose: whether the launcher makes it is part of what the
    // tests check.
    void SetUp() override {
        fs::create_directories(home_);
        fs::create_directories(caller_);
    }

    static fixtures::TempDir* tree_;
    static fs::path* launcher_;
    fixtures::TempDir tmp_{fixtures::TempDir::Stay, "launch"};
    // The paths below are built from one another, so their order matters: tmp_, root_, home_, then
    // data_.
    const fs::path& root_ = tmp_.path();
    const fs::path home_ = root_ / "home", caller_ = root_ / "caller";
    const fs::path data_ = home_ / ".local/share/tarvolk";
};
fixtures::TempDir* Launcher::tree_ = nullptr;
fs::path* Launcher::launcher_ = nullptr;

// Every option of the game's table placed before --version, and each of the
// information options after a flag: the launcher reads them as the game does.
TEST_F(Launcher, ReadsTheArgumentsAsTheGamesOptionTableSays) {
    for (const options::Option& o : gameProgram.options) {
        for (const char* name : {o.name, o.alias}) {
            if (!name) continue;
            SCOPED_TRACE(name);
            // What --version means depends on the option before it. After a plain flag it is a
            // request for information, but after an option that takes a value it is that value,
            // and the game must start.
            std::vector<std::string> args{name, "--version"};
            std::vector<std::string> passed = args;
            const bool info = o.info != options::Info::None || !o.value;
            // An information option is placed after a flag instead, to show that it is noticed
            // when it is not the first argument.
            if (o.info != options::Info::None) args = passed = {"--fullscreen", name};
            // A file named on the command line is the caller's.
            if (o.value && !std::strcmp(o.value, "FILE")) passed[1] = (caller_ / "--version").string();
            const Launch r = launch(args);
            EXPECT_EQ(r.status, 0) << r.err;
            ASSERT_FALSE(r.out.empty()) << r.err;
            // A request for information runs where the caller stands and makes no data folder. Any
            // other start runs in the data folder.
            EXPECT_EQ(r.out[0], (info ? caller_ : data_).string());
            EXPECT_EQ(std::vector<std::string>(r.out.begin() + 1, r.out.end()), passed);
            EXPECT_EQ(fs::exists(home_ / ".local"), !info) << "the data folder";
            // Removed so that the next option starts without a data folder again.
            fs::remove_all(home_ / ".local");
        }
    }
}

// Every path under root with what is there: a file's bytes, a link's target.
std::map<std::string, std::string> snapshot(const fs::path& root) {
    std::map<std::string, std::string> seen;
    // The iterator does not enter linked folders by default, so what lies behind a link is not
    // listed under the link's name.
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        const fs::path& p = it->path();
        const std::string key = fs::relative(p, root).string();
        // Links are tested first because is_directory follows them: a link to a folder would
        // otherwise be recorded as a folder, and a dangling one read as a file.
        if (it->is_symlink())
            seen[key] = "link to " + fs::read_symlink(p).string();
        else if (it->is_directory())
            seen[key] = "folder";
        else
            seen[key] = "file " + readFile(p);
    }
    return seen;
}

// One state of the data folder and what the launcher must do about it: start the game, or refuse
// with a message containing the given text.
struct Tampered {
    const char* name;
    std::map<std::string, std::string> env;  // besides HOME
    // Sets the scene in HOME, given the data folder and a file outside it.
    std::function<void(const fs::path& data, const fs::path& outside)> prepare;
    const char* says;  // nullptr: the game starts
    bool asRootToo;    // root may write anywhere: some refusals cannot happen to it
};
void PrintTo(const Tampered& t, std::ostream* os) { *os << t.name; }

// Launcher is already a GoogleTest fixture, so only the parameter part is added. TestWithParam
// would bring in a second Test base.
class TamperedDataFolder : public Launcher, public ::testing::WithParamInterface<Tampered> {};

TEST_P(TamperedDataFolder, IsNeitherWrittenThroughNorMisused) {
    const Tampered& t = GetParam();
    // Permission bits do not hold root back, so the read-only cases would not be refused there.
    if (!t.asRootToo && geteuid() == 0) GTEST_SKIP() << "root may write anywhere";
    const fs::path outside = root_ / "outside";
    fixtures::writeFile(outside, "not pictures");
    t.prepare(data_, outside);
    // Taken after the scene is set, so that only the launcher's own doings can show up as a
    // difference.
    const auto before = snapshot(root_);

    const Launch r = launch({}, t.env);
    if (t.says) {
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(r.out.empty()) << "the game started";
        // rfind from position 0 asks whether the text starts with the program's name. Further
        // down, the first line break has to be the last character, which makes the message a
        // single line.
        EXPECT_EQ(r.err.rfind("tarvolk: ", 0), 0u) << r.err;
        EXPECT_NE(r.err.find(t.says), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
        EXPECT_EQ(snapshot(root_), before) << "something was touched";
        return;
    }
    EXPECT_EQ(r.status, 0) << r.err;
    ASSERT_FALSE(r.out.empty()) << r.err;
    EXPECT_EQ(r.out[0], data_.string());
    // The defaults copied in, as a file of their own; everything else as it was.
    EXPECT_FALSE(fs::is_symlink(data_ / "tarvolk.pic"));
    EXPECT_EQ(readFile(data_ / "tarvolk.pic"), readFile(TARVOLK_PICTURES));
    auto after = snapshot(root_);
    const std::string pictures = fs::relative(data_ / "tarvolk.pic", root_).string();
    // The pictures file is taken out of both lists, since it is the one thing allowed to change: a
    // dangling link there may become a real file. Everything else must match, including the file
    // outside and the absence of the "-made" one.
    after.erase(pictures);
    auto expected = before;
    expected.erase(pictures);
    EXPECT_EQ(after, expected);
}

// Makes the folders above the link first, so in the cases where the game starts the data folder
// already exists before the launch. The target need not exist.
void link(const fs::path& target, const fs::path& at) {
    fs::create_directories(at.parent_path());
    fs::create_symlink(target, at);
}

const auto nothing = [](const fs::path&, const fs::path&) {};

// A dangling link points to a "-made" name next to the outside file. Writing through it would
// create that file, and the comparison of snapshots would show it. In the case of a file above the
// data folder, two levels up is .local itself, so no folder can be made beneath it.
INSTANTIATE_TEST_SUITE_P(
    Cases, TamperedDataFolder,
    ::testing::Values(
        Tampered{"LinkAtTheOldTemporaryName",
                 {},
                 [](const fs::path& d, const fs::path& o) { link(o, d / "tarvolk.pic.new"); },
                 nullptr,
                 true},
        Tampered{"DanglingLinkAtTheOldTemporaryName",
                 {},
                 [](const fs::path& d, const fs::path& o) { link(o.string() + "-made", d / "tarvolk.pic.new"); },
                 nullptr,
                 true},
        Tampered{"DanglingLinkAsThePictures",
                 {},
                 [](const fs::path& d, const fs::path& o) { link(o.string() + "-made", d / "tarvolk.pic"); },
                 nullptr,
                 true},
        Tampered{"PicturesAreAFolder",
                 {},
                 [](const fs::path& d, const fs::path&) {
                     fs::create_directories(d / "tarvolk.pic");
                     // The file inside shows whether the folder was emptied or replaced, as the
                     // snapshot records its contents.
                     fixtures::writeFile(d / "tarvolk.pic/mine", "the player's");
                 },
                 "tarvolk.pic as Tarvolk's pictures: it is a folder",
                 true},
        Tampered{"DataFolderIsAFile",
                 {},
                 [](const fs::path& d, const fs::path&) {
                     fs::create_directories(d.parent_path());
                     fixtures::writeFile(d, "a file");
                 },
                 "share/tarvolk as Tarvolk's data folder: it is a file; move it away or set XDG_DATA_HOME",
                 true},
        Tampered{"DataFolderIsADanglingLink",
                 {},
                 [](const fs::path& d, const fs::path& o) { link(o.string() + "-made", d); },
                 "share/tarvolk as Tarvolk's data folder: it is a link to nothing",
                 true},
        Tampered{
            "AFileAboveTheDataFolder",
            {},
            [](const fs::path& d, const fs::path&) { fixtures::writeFile(d.parent_path().parent_path(), "a file"); },
            "share/tarvolk as Tarvolk's data folder: it cannot be made (Not a directory)",
            true},
        Tampered{"ReadOnlyFolderAbove",
                 {},
                 [](const fs::path& d, const fs::path&) {
                     fs::create_directories(d.parent_path());
                     // Reading and entering stay allowed, so snapshot can still walk the folder;
                     // only making something in it is refused.
                     fs::permissions(d.parent_path(), fs::perms::owner_read | fs::perms::owner_exec);
                 },
                 "share/tarvolk as Tarvolk's data folder: it cannot be made (Permission denied)",
                 false},
        Tampered{"ReadOnlyDataFolder",
                 {},
                 [](const fs::path& d, const fs::path&) {
                     fs::create_directories(d);
                     // Here the data folder exists but cannot be written to, so the message has to
                     // differ from that for a folder that cannot be made.
                     fs::permissions(d, fs::perms::owner_read | fs::perms::owner_exec);
                 },
                 "share/tarvolk as Tarvolk's data folder: it is not writable",
                 false},
        Tampered{"NoHomeNorXdgDataHome",
                 {{"HOME", ""}},
                 nothing,
                 "cannot find Tarvolk's data folder: neither XDG_DATA_HOME nor HOME is set",
                 true}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace

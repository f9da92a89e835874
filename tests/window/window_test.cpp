// The game in a real window on an Xvfb of its own, played with xdotool and
// watched through screenshots of the X display.
#include "screens.h"
#include "xsession.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <ostream>
#include <set>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using screens::Frame;
using xsession::Image;
using xsession::XServer;

const std::array<screens::Row, 10> SEEDED = {{{9000, 9, "ADA"},
                                               {7500, 7, "GRACE"},
                                               {6100, 6, "LINUS"},
                                               {5000, 5, "KEN"},
                                               {4200, 4, "DENNIS"},
                                               {3300, 3, "BARBARA"},
                                               {2100, 2, "EDSGER"},
                                               {1500, 2, "NIKLAUS"},
                                               {800, 1, "ALAN"},
                                               {120, 1, "JOHN"}}};

std::string tableBytes(const std::array<screens::Row, 10>& rows) {
    std::string bytes(160, '\0');
    for (std::size_t i = 0; i < rows.size(); ++i) {
        char* e = bytes.data() + 16 * i;
        const auto s = static_cast<std::uint32_t>(rows[i].score);
        const auto l = static_cast<std::uint16_t>(rows[i].level);
        for (int b = 0; b < 4; ++b) e[b] = static_cast<char>(s >> (8 * b));
        e[4] = static_cast<char>(l & 0xFF);
        e[5] = static_cast<char>(l >> 8);
        std::strncpy(e + 6, rows[i].name, 9);
    }
    return bytes;
}

std::set<std::string> filesIn(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
    return names;
}

class WindowGame : public ::testing::Test {
protected:
    void SetUp() override {
        headless::reset();
        char tmpl[] = "/tmp/tarvolk-window-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        pics_ = xsession::readFile(TARVOLK_PICTURES);
        ASSERT_GE(pics_.size(), 4u * PICTURE_BYTES) << TARVOLK_PICTURES;
        fs::copy_file(TARVOLK_PICTURES, dir_ / "tarvolk.pic");
        // Each test keeps its screenshots and logs in a folder of its own.
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "." + info->name();
        for (char& ch : name)
            if (ch == '/') ch = '_';
        shots_ = fs::path(TARVOLK_WINDOW_SHOTS) / name;
        logs_ = shots_;
        fs::create_directories(logs_);
        x_ = std::make_unique<XServer>(logs_);
    }

    void TearDown() override {
        game_.reset();
        x_.reset();
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    // Starts the game and waits for its window; checks the window's size.
    void start(const std::vector<std::string>& args = {}) {
        std::vector<std::string> argv{TARVOLK_GAME};
        argv.insert(argv.end(), args.begin(), args.end());
        game_ = std::make_unique<xsession::Child>(
            argv, dir_,
            std::map<std::string, std::string>{{"DISPLAY", x_->name()}, {"SDL_AUDIODRIVER", "dummy"}},
            logs_ / "stdout", logs_ / "stderr");
        auto w = x_->findWindow("Tarvolk", xsession::patience());
        ASSERT_TRUE(w) << "no window titled Tarvolk; stderr: " << xsession::readFile(logs_ / "stderr");
        window_ = *w;
        rect_ = x_->geometry(window_);
        // 320x200 at 4:3 is 960x720 exactly: the frame fills the window.
        ASSERT_EQ(rect_.w, 960);
        ASSERT_EQ(rect_.h, 720);
        x_->xdotool({"windowfocus", std::to_string(window_)});
    }

    void press(const std::string& key) {
        ASSERT_TRUE(x_->xdotool({"key", "--window", std::to_string(window_), key})) << key;
    }
    // A key that ends the program: the window may be gone before xdotool
    // sends the key's release, which it then reports as a failure.
    void pressLast(const std::string& key) { x_->xdotool({"key", "--window", std::to_string(window_), key}); }

    // Waits until the window shows exactly this frame at 4:3.
    void expectScreen(const Frame& want, const std::string& name) {
        const Image expected = screens::scaled(want, rect_.w, rect_.h);
        auto [got, ok] = xsession::pollScreen(*x_, rect_, [&](const Image& img) {
            return screens::mismatches(img, expected) == 0;
        });
        xsession::writePng(shots_ / (name + ".png"), got);
        if (!ok) xsession::writePng(shots_ / (name + "-expected.png"), expected);
        EXPECT_TRUE(ok) << name << ": " << screens::mismatches(got, expected)
                        << " pixels differ; see " << (shots_ / name).string() << ".png";
    }

    void expectPlayfield(const std::string& name) {
        const Frame level = screens::picture(pics_, 3);
        screens::PlayfieldCheck last;
        auto [got, ok] = xsession::pollScreen(*x_, rect_, [&](const Image& img) {
            last = screens::checkPlayfield(img, level);
            return last.shown();
        });
        xsession::writePng(shots_ / (name + ".png"), got);
        EXPECT_TRUE(ok) << name << ": frame pixels off " << last.frameOff << ", below " << last.belowOff
                        << ", sea " << last.seaOff << "/" << last.seaPixels << ", border " << last.borderOff
                        << "/" << last.borderPixels;
    }

    // From the title picture to the level: the key only counts once the
    // title has faded in, so press again if the game went on to the help.
    void leaveIntro() {
        const Image banner = screens::scaled(screens::message("level 1", 5), rect_.w, rect_.h);
        for (int attempt = 0; attempt < 3; ++attempt) {
            std::this_thread::sleep_for(150ms);
            press("space");
            auto [got, ok] = xsession::pollScreen(
                *x_, rect_, [&](const Image& img) { return screens::mismatches(img, banner) == 0; }, 6s);
            if (ok) {
                xsession::writePng(shots_ / "banner.png", got);
                return;
            }
        }
        ADD_FAILURE() << "no level banner after the intro";
    }

    fs::path dir_;
    fs::path logs_;
    fs::path shots_;
    std::string pics_;
    std::unique_ptr<XServer> x_;
    std::unique_ptr<xsession::Child> game_;
    Window window_ = 0;
    XServer::Rect rect_{};
};

TEST_F(WindowGame, PlaysThroughToTheTableAndLeavesWithEscEsc) {
    xsession::writeFile(dir_ / "tarvolk.dat", tableBytes(SEEDED));
    ASSERT_NO_FATAL_FAILURE(start());
    expectScreen(screens::picture(pics_, 0), "title");
    leaveIntro();
    expectPlayfield("playfield");

    press("Escape");
    expectScreen(screens::highScores(screens::picture(pics_, 2), SEEDED, 0), "highscores");
    pressLast("Escape");

    auto status = game_->waitFor(xsession::patience());
    ASSERT_TRUE(status) << "still running after Esc, Esc";
    EXPECT_EQ(*status, 1);
    EXPECT_EQ(xsession::readFile(logs_ / "stdout"), "Bye. Come again...\n");
    // The table is written back as it was read: 160 bytes, nothing lost.
    EXPECT_EQ(xsession::readFile(dir_ / "tarvolk.dat"), tableBytes(SEEDED));
    EXPECT_EQ(filesIn(dir_), (std::set<std::string>{"tarvolk.dat", "tarvolk.pic"}));
}

TEST_F(WindowGame, EscEscWithoutATableWritesABlankOne) {
    ASSERT_NO_FATAL_FAILURE(start());
    expectScreen(screens::picture(pics_, 0), "title-blank");
    leaveIntro();
    expectPlayfield("playfield-blank");
    press("Escape");
    std::array<screens::Row, 10> blank{};
    for (auto& r : blank) r = {0, 0, ""};
    expectScreen(screens::highScores(screens::picture(pics_, 2), blank, 0), "highscores-blank");
    pressLast("Escape");
    auto status = game_->waitFor(xsession::patience());
    ASSERT_TRUE(status);
    EXPECT_EQ(*status, 1);
    EXPECT_EQ(xsession::readFile(logs_ / "stdout"), "Bye. Come again...\n");
    EXPECT_EQ(xsession::readFile(dir_ / "tarvolk.dat"), std::string(160, '\0'));
}

// Replays cross between the window and the simulator: the same game either
// way, ending with the same status and the same table.
TEST_F(WindowGame, ReplaysCrossBetweenWindowAndSimulator) {
    xsession::writeFile(dir_ / "tarvolk.dat", tableBytes(SEEDED));
    ASSERT_NO_FATAL_FAILURE(start({"--record", (dir_ / "window.tvr").string()}));
    leaveIntro();
    expectPlayfield("playfield-recorded");
    press("Escape");
    expectScreen(screens::highScores(screens::picture(pics_, 2), SEEDED, 0), "highscores-recorded");
    pressLast("Escape");
    auto status = game_->waitFor(xsession::patience());
    ASSERT_TRUE(status);
    const std::string windowTable = xsession::readFile(dir_ / "tarvolk.dat");

    // The window's run in the simulator.
    xsession::writeFile(dir_ / "tarvolk.dat", tableBytes(SEEDED));
    const std::string sim = std::string("cd '") + dir_.string() + "' && " + TARVOLK_SIM +
                            " --replay window.tvr >sim.out 2>sim.err";
    const int rc = std::system(sim.c_str());
    ASSERT_TRUE(WIFEXITED(rc));
    EXPECT_EQ(WEXITSTATUS(rc), *status) << xsession::readFile(dir_ / "sim.err");
    EXPECT_EQ(xsession::readFile(dir_ / "sim.out"), "Bye. Come again...\n");
    EXPECT_EQ(xsession::readFile(dir_ / "tarvolk.dat"), windowTable);

    // A simulated run with a named score, shown in the window.
    fs::remove(dir_ / "tarvolk.dat");
    xsession::writeFile(dir_ / "keys.txt",
                        "1000 Space\n4000 Down\n4400 Right\n4800 Up\n7000 Esc\n"
                        "11000 t\n11010 o\n11020 m\n11030 Enter\n12000 Esc\n");
    const std::string record = std::string("cd '") + dir_.string() + "' && " + TARVOLK_SIM +
                               " --seed 9 --keys keys.txt --record sim.tvr >sim.out 2>sim.err";
    const int recorded = std::system(record.c_str());
    ASSERT_TRUE(WIFEXITED(recorded));
    const std::string simTable = xsession::readFile(dir_ / "tarvolk.dat");
    ASSERT_EQ(simTable.substr(6, 4), std::string("tom\0", 4)) << "the scripted game entered no score";
    fs::remove(dir_ / "tarvolk.dat");
    game_.reset();
    ASSERT_NO_FATAL_FAILURE(start({"--replay", (dir_ / "sim.tvr").string(), "--speed", "4"}));
    status = game_->waitFor(xsession::patience());
    ASSERT_TRUE(status) << "the replay did not end";
    EXPECT_EQ(*status, WEXITSTATUS(recorded)) << xsession::readFile(logs_ / "stderr");
    EXPECT_EQ(xsession::readFile(dir_ / "tarvolk.dat"), simTable);
}

// A break or a closed window ends the game at once with status 0 and leaves
// the folder as it was, wherever the player is.
enum class Stage { Title, Help, Play };
enum class Ending { CtrlC, Close };
struct EndCase {
    const char* name;
    Stage stage;
    Ending ending;
};

void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

class WindowEnd : public WindowGame, public ::testing::WithParamInterface<EndCase> {};

TEST_P(WindowEnd, EndsWithStatusZeroAndWritesNothing) {
    const EndCase& c = GetParam();
    xsession::writeFile(dir_ / "tarvolk.dat", tableBytes(SEEDED));
    ASSERT_NO_FATAL_FAILURE(start());
    switch (c.stage) {
    case Stage::Title: expectScreen(screens::picture(pics_, 0), std::string(c.name) + "-title"); break;
    case Stage::Help:
        // Without a key the title gives way to the help picture by itself.
        expectScreen(screens::picture(pics_, 1), std::string(c.name) + "-help");
        break;
    case Stage::Play:
        expectScreen(screens::picture(pics_, 0), std::string(c.name) + "-title");
        leaveIntro();
        expectPlayfield(std::string(c.name) + "-playfield");
        break;
    }
    if (c.ending == Ending::CtrlC)
        pressLast("ctrl+c");
    else
        x_->askToClose(window_);

    auto status = game_->waitFor(xsession::patience());
    ASSERT_TRUE(status) << c.name << ": still running";
    EXPECT_EQ(*status, 0);
    EXPECT_EQ(xsession::readFile(logs_ / "stdout"), "");
    EXPECT_EQ(xsession::readFile(dir_ / "tarvolk.dat"), tableBytes(SEEDED));
    EXPECT_EQ(filesIn(dir_), (std::set<std::string>{"tarvolk.dat", "tarvolk.pic"}));
}

INSTANTIATE_TEST_SUITE_P(Ways, WindowEnd,
                         ::testing::Values(EndCase{"CtrlCOnTheTitle", Stage::Title, Ending::CtrlC},
                                           EndCase{"CloseOnTheHelp", Stage::Help, Ending::Close},
                                           EndCase{"CtrlCDuringPlay", Stage::Play, Ending::CtrlC},
                                           EndCase{"CloseDuringPlay", Stage::Play, Ending::Close}),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace

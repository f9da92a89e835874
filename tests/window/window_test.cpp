// The game in a real window on an Xvfb of its own, played with xdotool and
// watched through screenshots of the X display.
#include "fixtures.h"
#include "pause_sign.h"
#include "reset.h"
#include "screens.h"
#include "slack.h"
#include "xsession.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <ostream>
#include <regex>
#include <set>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using fixtures::readFile;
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
        fixtures::resetGlobals();
        pics_ = readFile(TARVOLK_PICTURES);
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
    }

    // Starts the game and waits for its window; checks the window's size.
    // env adds to or overrides the game's environment (empty: unset).
    void start(const std::vector<std::string>& args = {}, std::map<std::string, std::string> env = {}) {
        std::vector<std::string> argv{TARVOLK_GAME};
        argv.insert(argv.end(), args.begin(), args.end());
        env.insert({{"DISPLAY", x_->name()}, {"SDL_AUDIODRIVER", "dummy"}});
        game_ = std::make_unique<xsession::Child>(argv, dir_, std::move(env), logs_ / "stdout", logs_ / "stderr");
        // A replay's title tells its progress from the start.
        auto w = x_->findWindow("Tarvolk(: replay .*)?", xsession::patience());
        ASSERT_TRUE(w) << "no window titled Tarvolk; stderr: " << readFile(logs_ / "stderr");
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
        auto [got, ok] =
            xsession::pollScreen(*x_, rect_, [&](const Image& img) { return screens::mismatches(img, expected) == 0; });
        xsession::writePng(shots_ / (name + ".png"), got);
        if (!ok) xsession::writePng(shots_ / (name + "-expected.png"), expected);
        EXPECT_TRUE(ok) << name << ": " << screens::mismatches(got, expected) << " pixels differ; see "
                        << (shots_ / name).string() << ".png";
    }

    // Waits until the window stands at want and shows the frame fitted to
    // its size (4:3, centred, black around).
    void expectFitted(const Frame& frame, XServer::Rect want, const std::string& name) {
        XServer::Rect at{};
        long off = -1;
        auto [got, ok] = xsession::pollScreen(*x_, {0, 0, 1280, 1024}, [&](const Image&) {
            at = x_->geometry(window_);
            if (at.x != want.x || at.y != want.y || at.w != want.w || at.h != want.h) return false;
            off = screens::mismatches(x_->grab(at), screens::fitted(frame, at.w, at.h));
            return off == 0;
        });
        xsession::writePng(shots_ / (name + ".png"), got);
        EXPECT_TRUE(ok) << name << ": window at " << at.x << "," << at.y << " " << at.w << "x" << at.h << ", " << off
                        << " pixels off; see " << (shots_ / name).string() << ".png";
    }

    // Milliseconds until the game has ended, or -1.
    long msToEnd(xsession::Clock::time_point from) {
        if (!game_->waitFor(xsession::patience())) return -1;
        return static_cast<long>(
            std::chrono::duration_cast<std::chrono::milliseconds>(xsession::Clock::now() - from).count());
    }

    // Waits until the window has this title.
    bool titleBecomes(const std::string& want) {
        for (auto end = xsession::Clock::now() + xsession::patience(); xsession::Clock::now() < end;
             std::this_thread::sleep_for(10ms))
            if (x_->title(window_) == want) return true;
        return x_->title(window_) == want;
    }

    // Waits until the window's title has a match of pattern.
    bool titleMatches(const std::string& pattern) {
        const std::regex re(pattern);
        for (auto end = xsession::Clock::now() + xsession::patience(); xsession::Clock::now() < end;
             std::this_thread::sleep_for(10ms))
            if (std::regex_search(x_->title(window_), re)) return true;
        return std::regex_search(x_->title(window_), re);
    }

    void expectPlayfield(const std::string& name) {
        const Frame level = screens::picture(pics_, 3);
        screens::PlayfieldCheck last;
        auto [got, ok] = xsession::pollScreen(*x_, rect_, [&](const Image& img) {
            last = screens::checkPlayfield(img, level);
            return last.shown();
        });
        xsession::writePng(shots_ / (name + ".png"), got);
        EXPECT_TRUE(ok) << name << ": frame pixels off " << last.frameOff << ", below " << last.belowOff << ", sea "
                        << last.seaOff << "/" << last.seaPixels << ", border " << last.borderOff << "/"
                        << last.borderPixels;
    }

    // From the title picture to the level: the key only counts once the
    // title has faded in, so press again if the game went on to the help.
    void leaveIntro() {
        const Image banner = screens::scaled(screens::message("level 1", 5), rect_.w, rect_.h);
        for (int attempt = 0; attempt < 3; ++attempt) {
            std::this_thread::sleep_for(testslack::patient(150ms));
            press("space");
            auto [got, ok] = xsession::pollScreen(
                *x_, rect_, [&](const Image& img) { return screens::mismatches(img, banner) == 0; },
                testslack::patient(6s));
            if (ok) {
                xsession::writePng(shots_ / "banner.png", got);
                return;
            }
        }
        ADD_FAILURE() << "no level banner after the intro";
    }

    const fixtures::TempDir tmp_{fixtures::TempDir::Stay, "window"};
    const fs::path dir_ = tmp_.path();
    fs::path logs_;
    fs::path shots_;
    std::string pics_;
    std::unique_ptr<XServer> x_;
    std::unique_ptr<xsession::Child> game_;
    Window window_ = 0;
    XServer::Rect rect_{};
};

TEST_F(WindowGame, PlaysThroughToTheTableAndLeavesWithEscEsc) {
    fixtures::writeFile(dir_ / "tarvolk.dat", tableBytes(SEEDED));
    ASSERT_NO_FATAL_FAILURE(start());
    expectScreen(screens::picture(pics_, 0), "title");
    leaveIntro();
    expectPlayfield("playfield");

    press("Escape");
    expectScreen(screens::highScores(screens::picture(pics_, 2), SEEDED, 0), "highscores");
    const auto esc = xsession::Clock::now();
    pressLast("Escape");
    // The window closes at once; the farewell's one second follows.
    long windowGone = -1;
    for (auto end = esc + xsession::patience(); xsession::Clock::now() < end && windowGone < 0;
         std::this_thread::sleep_for(5ms))
        if (!x_->exists(window_))
            windowGone = static_cast<long>(
                std::chrono::duration_cast<std::chrono::milliseconds>(xsession::Clock::now() - esc).count());
    const long ended = msToEnd(esc);
    std::printf("Esc on the table: window gone after %ld ms, program ended after %ld ms\n", windowGone, ended);
    RecordProperty("window_gone_ms", std::to_string(windowGone));
    RecordProperty("ended_ms", std::to_string(ended));

    auto status = game_->waitFor(xsession::patience());
    ASSERT_TRUE(status) << "still running after Esc, Esc";
    EXPECT_GE(windowGone, 0) << "the window stayed";
    EXPECT_EQ(*status, 1);
    EXPECT_EQ(readFile(logs_ / "stdout"), "Bye. Come again...\n");
    // The table is written back as it was read: 160 bytes, nothing lost.
    EXPECT_EQ(readFile(dir_ / "tarvolk.dat"), tableBytes(SEEDED));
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
    EXPECT_EQ(readFile(logs_ / "stdout"), "Bye. Come again...\n");
    EXPECT_EQ(readFile(dir_ / "tarvolk.dat"), std::string(160, '\0'));
}

// Replays cross between the window and the simulator: the same game either
// way, ending with the same status and the same table.
TEST_F(WindowGame, ReplaysCrossBetweenWindowAndSimulator) {
    fixtures::writeFile(dir_ / "tarvolk.dat", tableBytes(SEEDED));
    ASSERT_NO_FATAL_FAILURE(start({"--record", (dir_ / "window.tvr").string()}));
    leaveIntro();
    expectPlayfield("playfield-recorded");
    press("Escape");
    expectScreen(screens::highScores(screens::picture(pics_, 2), SEEDED, 0), "highscores-recorded");
    pressLast("Escape");
    auto status = game_->waitFor(xsession::patience());
    ASSERT_TRUE(status);

    // The window's run in the simulator.
    fixtures::writeFile(dir_ / "tarvolk.dat", tableBytes(SEEDED));
    const std::string sim =
        std::string("cd '") + dir_.string() + "' && " + TARVOLK_SIM + " --replay window.tvr >sim.out 2>sim.err";
    const int rc = std::system(sim.c_str());
    ASSERT_TRUE(WIFEXITED(rc));
    EXPECT_EQ(WEXITSTATUS(rc), *status) << readFile(dir_ / "sim.err");
    EXPECT_EQ(readFile(dir_ / "sim.out"), "Bye. Come again...\n");
    EXPECT_EQ(readFile(dir_ / "tarvolk.dat"), tableBytes(SEEDED)) << "a replay never saves in the player's table";

    // A simulated run with a named score, shown in the window.
    fs::remove(dir_ / "tarvolk.dat");
    fixtures::writeFile(dir_ / "keys.txt",
                        "1000 Space\n4000 Down\n4400 Right\n4800 Up\n7000 Esc\n"
                        "11000 t\n11010 o\n11020 m\n11030 Enter\n12000 Esc\n");
    const std::string record = std::string("cd '") + dir_.string() + "' && " + TARVOLK_SIM +
                               " --seed 9 --keys keys.txt --record sim.tvr >sim.out 2>sim.err";
    const int recorded = std::system(record.c_str());
    ASSERT_TRUE(WIFEXITED(recorded));
    const std::string simTable = readFile(dir_ / "tarvolk.dat");
    ASSERT_EQ(simTable.substr(6, 4), std::string("tom\0", 4)) << "the scripted game entered no score";
    fs::remove(dir_ / "tarvolk.dat");
    game_.reset();
    ASSERT_NO_FATAL_FAILURE(start({"--replay", (dir_ / "sim.tvr").string(), "--speed", "2"}));
    // The viewer's keys steer the playback, and the title follows; the
    // replayed game ends as recorded all the same.
    const std::string keys = R"( - Space: pause, \+ -: speed, Right: next level$)";
    press("space");
    EXPECT_TRUE(titleMatches(R"(^Tarvolk: replay paused at \d+:\d\d of 0:1\d \(\d+%\), 2x(, .+)? - Space: play, )"))
        << x_->title(window_);
    press("minus");
    EXPECT_TRUE(titleMatches(R"(^Tarvolk: replay paused at .*, 1x)")) << x_->title(window_);
    press("space");
    EXPECT_TRUE(titleMatches(R"(^Tarvolk: replay \d+:\d\d of 0:1\d \(\d+%\), 1x(, .+)?)" + keys)) << x_->title(window_);
    press("plus");
    press("KP_Add");
    EXPECT_TRUE(titleMatches(", 4x")) << x_->title(window_);
    press("Right");  // the recorded game ends in its first level: the replay ends unseen
    status = game_->waitFor(xsession::patience());
    ASSERT_TRUE(status) << "the replay did not end";
    EXPECT_EQ(*status, WEXITSTATUS(recorded)) << readFile(logs_ / "stderr");
    EXPECT_FALSE(fs::exists(dir_ / "tarvolk.dat"));
}

// A break, a closed window, SIGTERM or SIGHUP ends the game at once with status
// 0 and leaves the folder as it was, wherever the player is; nothing on
// stderr, with or without a sound card for the break's tone.
enum class Stage { Title, Help, Play };
enum class Ending { CtrlC, Close, Sigterm, Sighup };
enum class Sound { Dummy, AlsaWithoutACard, NoSuchDriver };
struct EndCase {
    const char* name;
    Stage stage;
    Ending ending;
    Sound sound = Sound::Dummy;
};

void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

class WindowEnd : public WindowGame, public ::testing::WithParamInterface<EndCase> {};

TEST_P(WindowEnd, EndsWithStatusZeroAndWritesNothing) {
    const EndCase& c = GetParam();
    fixtures::writeFile(dir_ / "tarvolk.dat", tableBytes(SEEDED));
    fixtures::writeFile(dir_ / "asound.conf", "");  // ALSA told of no card at all
    std::map<std::string, std::string> env;
    if (c.sound == Sound::AlsaWithoutACard)
        env = {{"SDL_AUDIODRIVER", "alsa"}, {"ALSA_CONFIG_PATH", (dir_ / "asound.conf").string()}};
    if (c.sound == Sound::NoSuchDriver) env = {{"SDL_AUDIODRIVER", "no-such-audio"}};
    ASSERT_NO_FATAL_FAILURE(start({}, env));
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
    const auto asked = xsession::Clock::now();
    switch (c.ending) {
    case Ending::CtrlC: pressLast("ctrl+c"); break;
    case Ending::Close: x_->askToClose(window_); break;
    case Ending::Sigterm: kill(game_->pid(), SIGTERM); break;
    case Ending::Sighup: kill(game_->pid(), SIGHUP); break;
    }
    const long ended = msToEnd(asked);
    std::printf("%s: ended %ld ms after it was asked\n", c.name, ended);
    RecordProperty("ended_ms", std::to_string(ended));

    auto status = game_->waitFor(xsession::patience());
    ASSERT_TRUE(status) << c.name << ": still running";
    EXPECT_EQ(*status, 0);
    EXPECT_EQ(readFile(logs_ / "stdout"), "");
    EXPECT_EQ(readFile(logs_ / "stderr"), "");
    EXPECT_EQ(readFile(dir_ / "tarvolk.dat"), tableBytes(SEEDED));
    std::filesystem::remove(dir_ / "asound.conf");
    EXPECT_EQ(filesIn(dir_), (std::set<std::string>{"tarvolk.dat", "tarvolk.pic"}));
}

INSTANTIATE_TEST_SUITE_P(
    Ways, WindowEnd,
    ::testing::Values(EndCase{"CtrlCOnTheTitle", Stage::Title, Ending::CtrlC},
                      EndCase{"CloseOnTheHelp", Stage::Help, Ending::Close},
                      EndCase{"CtrlCDuringPlay", Stage::Play, Ending::CtrlC},
                      EndCase{"CloseDuringPlay", Stage::Play, Ending::Close},
                      EndCase{"SigtermOnTheHelp", Stage::Help, Ending::Sigterm},
                      EndCase{"SigtermDuringPlay", Stage::Play, Ending::Sigterm},
                      EndCase{"SighupDuringPlay", Stage::Play, Ending::Sighup},
                      EndCase{"CtrlCWithAlsaWithoutACard", Stage::Help, Ending::CtrlC, Sound::AlsaWithoutACard},
                      EndCase{"CtrlCWithNoSoundDriver", Stage::Help, Ending::CtrlC, Sound::NoSuchDriver}),
    [](const auto& p) { return std::string(p.param.name); });

// --- The window's edges ------------------------------------------------------

// The Pause key, or the focus going to another program: the picture dims under
// a sign, the title says so; afterwards the picture is as it was and the game
// goes on where it stood (the key that ended the pause is dropped). The focus
// coming back is not enough: the game waits for a key.
enum class Freeze { PauseKey, FocusElsewhere };

void PrintTo(Freeze f, std::ostream* os) { *os << (f == Freeze::PauseKey ? "PauseKey" : "FocusElsewhere"); }

class WindowPause : public WindowGame, public ::testing::WithParamInterface<Freeze> {};

TEST_P(WindowPause, DimsThePictureUnderASign) {
    const bool byKey = GetParam() == Freeze::PauseKey;
    const std::string name = byKey ? "pause-key" : "focus-elsewhere";
    ASSERT_NO_FATAL_FAILURE(start());
    const Frame help = screens::picture(pics_, 1);
    expectScreen(help, name + "-help");
    if (byKey)
        press("Pause");
    else
        x_->focusElsewhere();

    const Image dim = screens::dimmed(screens::scaled(help, rect_.w, rect_.h));
    std::string wrong;
    auto [got, ok] = xsession::pollScreen(*x_, rect_, [&](const Image& img) {
        wrong = pausesign::looksWrong(img, dim, 0, 0, rect_.w, rect_.h);
        return wrong.empty();
    });
    xsession::writePng(shots_ / (name + "-paused.png"), got);
    EXPECT_TRUE(ok) << name << ": " << wrong;
    EXPECT_TRUE(titleBecomes(byKey ? "Tarvolk - paused - press a key" : "Tarvolk - paused")) << x_->title(window_);

    if (!byKey) {
        x_->xdotool({"windowfocus", "--sync", std::to_string(window_)});
        EXPECT_TRUE(titleBecomes("Tarvolk - paused - press a key")) << x_->title(window_);
        wrong = pausesign::looksWrong(x_->grab(rect_), dim, 0, 0, rect_.w, rect_.h);
        EXPECT_EQ(wrong, "") << "focus back, still paused until a key";
    }
    press("space");
    expectScreen(help, name + "-resumed");
    EXPECT_TRUE(titleBecomes("Tarvolk")) << x_->title(window_);
    // Had the key counted, the help would be fading out by now.
    std::this_thread::sleep_for(testslack::patient(700ms));
    EXPECT_EQ(screens::mismatches(x_->grab(rect_), screens::scaled(help, rect_.w, rect_.h)), 0)
        << "the help picture went on";
}

INSTANTIATE_TEST_SUITE_P(Freezes, WindowPause, ::testing::Values(Freeze::PauseKey, Freeze::FocusElsewhere),
                         [](const auto& p) { return p.param == Freeze::PauseKey ? "PauseKey" : "FocusElsewhere"; });

// Full screen on and off with no window manager (Xvfb runs none): the window
// takes the whole screen and the picture fills it at 4:3, then both come back.
class WindowFullscreen : public WindowGame, public ::testing::WithParamInterface<const char*> {};

TEST_P(WindowFullscreen, PictureFillsTheWindowEitherWay) {
    ASSERT_NO_FATAL_FAILURE(start());
    const Frame help = screens::picture(pics_, 1);
    expectScreen(help, "help");
    const XServer::Rect windowed = rect_;
    for (int round = 1; round <= 2; ++round) {
        press(GetParam());
        expectFitted(help, {0, 0, 1280, 1024}, "full-" + std::to_string(round));
        press(GetParam());
        expectFitted(help, windowed, "windowed-" + std::to_string(round));
    }
}

INSTANTIATE_TEST_SUITE_P(Keys, WindowFullscreen, ::testing::Values("F11", "alt+Return"),
                         [](const auto& p) { return std::string(p.param[0] == 'F' ? "F11" : "AltEnter"); });

// Smaller than 320x240 it will not go, with no window manager to keep to the
// least size it asks for; any size it takes shows the picture fitted.
TEST_F(WindowGame, NeverSmallerThan320x240) {
    ASSERT_NO_FATAL_FAILURE(start());
    EXPECT_EQ(x_->minimumSize(window_), (std::pair{320, 240}));
    const Frame help = screens::picture(pics_, 1);
    expectScreen(help, "help");
    struct Resize {
        int w, h, wantW, wantH;
    };
    for (const Resize r : {Resize{100, 100, 320, 240},
                           {500, 300, 500, 300},
                           {200, 500, 320, 500},
                           {640, 100, 640, 240},
                           {960, 720, 960, 720}}) {
        x_->xdotool({"windowsize", std::to_string(window_), std::to_string(r.w), std::to_string(r.h)});
        expectFitted(help, {rect_.x, rect_.y, r.wantW, r.wantH},
                     "asked-" + std::to_string(r.w) + "x" + std::to_string(r.h));
    }
}

}  // namespace

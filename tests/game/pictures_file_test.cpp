// The game asks for the pictures it is about to read before it opens the
// file, so a browser still fetching the rest of the file can make it wait.
#include "game/game.h"

#include "core/keyboard.h"
#include "core/random.h"
#include "fixtures.h"
#include "platform/common.h"
#include "platform/headless/headless.h"
#include "reset.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int HEAD_PICTURES = 3;
constexpr int ALL = 14;

// A file that arrives in two parts: the first pictures are there, the rest
// come when the game asks for more than that.
class ArrivingPictures : public ::testing::Test {
protected:
    void SetUp() override {
        fixtures::resetGlobals();
        seedRandom(7);
        fixtures::writePicturesFile("tarvolk.pic", HEAD_PICTURES);
        platform::detail::setAwaitFileHook([this](const char* name, std::int64_t bytes) {
            asked.emplace_back(name, bytes);
            const auto size = static_cast<std::int64_t>(std::filesystem::file_size(name));
            if (bytes < 0 || bytes > size) fixtures::writePicturesFile(name, ALL);
        });
        game = std::make_unique<Game>();
    }
    void TearDown() override {
        game.reset();
        platform::detail::setAwaitFileHook(nullptr);
    }
    int picturesThere() const { return static_cast<int>(std::filesystem::file_size("tarvolk.pic") / PICTURE_BYTES); }

    fixtures::TempDir dir;
    std::unique_ptr<Game> game;
    std::vector<std::pair<std::string, std::int64_t>> asked;
};

using Asked = std::vector<std::pair<std::string, std::int64_t>>;

}  // namespace

TEST_F(ArrivingPictures, TheIntroAsksForTheTitleAndTheHelpOnly) {
    // The help follows the title, and ends on a key.
    headless::pushKeyAt(headless::now() + 6000, KEY_ENTER);
    game->showIntro();
    EXPECT_EQ(asked, (Asked{{"tarvolk.pic", 2 * PICTURE_BYTES}}));
    EXPECT_EQ(picturesThere(), HEAD_PICTURES) << "the intro waited for the whole file";
}

TEST_F(ArrivingPictures, ALevelStartWaitsForTheWholeFileBeforeCountingIt) {
    game->startLevel(1);
    EXPECT_EQ(asked, (Asked{{"tarvolk.pic", -1}}));
    // Pixel (100, 100) of picture k is 16k + 200 mod 249 + 7: level 1's own
    // picture, not the key-filled one a file of three pictures would give it.
    EXPECT_EQ(game->picture->get(100, 100), (3 * 16 + 200) % 249 + 7);
}

TEST_F(ArrivingPictures, TheHighScoresAskForTheirOwnPictureOnly) {
    headless::pushKeyAt(headless::now() + 3000, KEY_ENTER);
    game->showHighScores();
    EXPECT_EQ(asked, (Asked{{"tarvolk.pic", 3 * PICTURE_BYTES}}));
    EXPECT_EQ(picturesThere(), HEAD_PICTURES);
}

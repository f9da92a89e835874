// The intro, the message screens, the fatal message and the quit sequence.
#include "game/screens.h"

#include "core/keyboard.h"
#include "display/font.h"
#include "display/screen.h"
#include "game/game.h"
#include "game/pictures_file.h"
#include "platform/platform.h"

#include <cstdio>
#include <cstring>

const char* const PICTURES_FILE = "tarvolk.pic";
const char* const CANT_OPEN_PICTURES = "Can't open pictures file";

namespace {

constexpr std::int16_t TITLE_PICTURE = 0;
constexpr std::int16_t HELP_PICTURE = 1;
// The title stays up to 100 polls of 20 ms: two seconds.
constexpr int TITLE_POLLS = 100;
constexpr int TITLE_POLL_MS = 20;
constexpr int FAREWELL_MS = 1000;

// The title's wait: two seconds, or less when a key comes; 0 without a key.
KeyWord waitTitle() {
    flushKeys();
    for (int i = 0; i < TITLE_POLLS; ++i) {
        platform::sleepMs(TITLE_POLL_MS);
        if (const KeyWord k = latchedKey(); k != 0) return k;
    }
    return 0;
}

}  // namespace

void showMessageScreen(const char* text, std::uint8_t colour) {
    clearScreen();
    setMessagePalette();
    const auto n = static_cast<std::int16_t>(std::strlen(text));
    drawText(static_cast<std::int16_t>(151 - (7 * n) / 2), 98, text, colour);
    platform::holdPresentation(MESSAGE_HOLD_MS);
    holdPaletteUntil(platform::monotonicMs() + MESSAGE_HOLD_MS);
}

void Game::showLevelBanner(std::int16_t n) {
    char text[16];
    std::snprintf(text, sizeof text, "level %d", n);
    showMessageScreen(text, 5);
}

void Game::showCongratulations() { showMessageScreen("Congratulations", 1); }

void Game::showGameOver() { showMessageScreen("Game over", 5); }

void Game::fatalMessage(const char* text) {
    showMessageScreen(text, 1);
    std::fprintf(stderr, "tarvolk: %s\n", text);
    // A player who started the game from a desktop gets to read why.
    waitKeyTimed(FATAL_HOLD_MS);
    platform::exitImmediate(2);
}

void Game::cantOpenPictures(const files::InputFile& file) {
    std::fprintf(stderr, "tarvolk: %s: %s\n", PICTURES_FILE, file.error().c_str());
    fatalMessage(CANT_OPEN_PICTURES);
}

void Game::showIntro() {
    PicturesFile pictures(HELP_PICTURE + 1, [this](const files::InputFile& f) { cantOpenPictures(f); });
    // A key during the title ends the intro: the help is not shown.
    if (pictures.show(TITLE_PICTURE, waitTitle) != 0) return;
    pictures.show(HELP_PICTURE, waitKey);
}

void Game::quit() {
    saveHighScores();
    setTextMode();
    std::fputs("Bye. Come again...\n", stdout);
    std::fflush(stdout);
    waitKeyTimed(FAREWELL_MS);
    platform::exitImmediate(1);
}

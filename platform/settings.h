// The player's settings for the window: how the picture is scaled, a CRT look,
// the tone's volume, and which keys and gamepad buttons give the game's keys.
// Read from a file of `key = value` lines and from command-line options; none
// of them changes a rule, a screen or a timing of the game. Plain C++ without
// SDL, so that it can be tested without a window.
#pragma once

#include "platform/platform.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace settings {

enum class Scaling { Fit, Whole };

// The game's keys that can be given to other keys and buttons.
enum GameKey { UP, DOWN, LEFT, RIGHT, SPACE, ENTER, ESC, GAME_KEYS };

// Keys by USB usage (SDL's scan codes use the same numbers); gamepad buttons
// by SDL's game controller numbering (a = 0 ... dpright = 14).
using KeyMap = std::array<unsigned, GAME_KEYS>;
using PadMap = std::array<int, GAME_KEYS>;
extern const KeyMap DEFAULT_KEYS;
extern const PadMap DEFAULT_PAD;

struct Settings {
    Scaling scaling = Scaling::Fit;
    bool crt = false;
    int volume = 100;  // 0 to 100
    bool mute = false;
    KeyMap keys = DEFAULT_KEYS;
    PadMap pad = DEFAULT_PAD;
};

// The key word the game sees for a game key.
platform::KeyWord keyWord(GameKey key);
// "up", as the settings name it.
const char* gameKeyName(GameKey key);
// A key's or button's name as the settings spell it; "?" when it has none.
std::string keyName(unsigned usage);
const char* buttonName(int button);

// Gathers settings from the file and the command line, in that order (later
// ones win), and the messages about what was wrong: each a line for stderr,
// starting with the program's name.
class Reader {
public:
    explicit Reader(std::string program) : program_(std::move(program)) {}

    // Reads the file: a missing one is no news, an unreadable one a message.
    void readFile(const std::string& path);
    // The text of a file named path.
    void readText(std::string_view text, const std::string& path);
    // One setting, as `key = value` in a file or as an option; where names it
    // in a message ("FILE:LINE", "--volume"). False when it was refused (the
    // setting keeps what it had, and the message says so).
    bool set(std::string_view key, std::string_view value, const std::string& where);
    // Refuses a key or button map that leaves a game key unreachable (two
    // game keys on one key): that whole map goes back to the default. Call
    // once everything is read.
    Settings finish();

    const std::vector<std::string>& messages() const { return messages_; }
    // What was wrong with the last setting refused, without what is used instead.
    const std::string& lastProblem() const { return lastProblem_; }

private:
    void say(const std::string& where, const std::string& what);
    void checkMap(bool pad);

    std::string program_;
    Settings settings_;
    std::array<std::string, GAME_KEYS> keyWhere_, padWhere_;  // where each remapping came from
    std::vector<std::string> messages_;
    std::string lastProblem_;
};

// Where the settings file lives: $XDG_CONFIG_HOME/tarvolk/tarvolk.conf when
// that is an absolute path, else ~/.config/tarvolk/tarvolk.conf; empty when
// neither variable helps.
std::string configPath(const char* xdgConfigHome, const char* home);

}  // namespace settings

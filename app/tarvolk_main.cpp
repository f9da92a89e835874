// tarvolk: the game in a window.
#include "app/programs.h"
#include "app/replay_options.h"
#include "game/entry.h"
#include "platform/platform.h"
#include "platform/replay.h"
#include "platform/sdl/sdl_settings.h"
#include "platform/settings.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Runs before static initialisation builds the game object, which reads the
// high-score table: --help and --version never touch the data files. (glibc
// hands the program's arguments to such functions.) A replay to play gives
// the game its own table here.
[[gnu::constructor(101)]] void takeEarlyOptions(int argc, char** argv, char**) {
    const options::Parsed parsed = options::parse(gameProgram, argc, argv);
    options::answerInfo(gameProgram, parsed);
    const char* replayFile = nullptr;
    for (const options::Given& g : parsed.given)
        if (g.option && g.option->id == GameReplay) replayFile = g.value;
    if (replayFile) openReplayEarly(replayFile);
}

// Leaving before the game starts takes the immediate exit: the normal one would
// run the game object's clean-up, which saves a high-score table in the
// current folder.
[[noreturn]] void refuse(const std::string& why) {
    std::fprintf(stderr, "tarvolk: %s\n", why.c_str());
    platform::exitImmediate(64);
}

// A setting given as an option: a bad value is refused, as any bad option.
void takeSetting(settings::Reader& reader, const options::Given& g) {
    std::string key, value = g.value;
    switch (static_cast<GameOption>(g.option->id)) {
    case GameScaling: key = "scaling"; break;
    case GameCrt: key = "crt"; break;
    case GameVolume: key = "volume"; break;
    case GameMute: key = "mute"; break;
    case GameKey:
    case GamePad: {
        const std::string given = g.value;
        const std::size_t eq = given.find('=');
        if (eq == std::string::npos)
            refuse(std::string(g.arg) + " takes the game's key, = and a " +
                   (g.option->id == GameKey ? "key: --key up=w" : "button: --pad space=b"));
        key = (g.option->id == GameKey ? "key." : "pad.") + given.substr(0, eq);
        value = given.substr(eq + 1);
        break;
    }
    default: return;
    }
    if (!reader.set(key, value, g.arg)) refuse(std::string(g.arg) + ": " + reader.lastProblem());
}

// The settings file, then the options, which win; what was wrong is said.
void useSettings(const options::Parsed& parsed) {
    settings::Reader reader("tarvolk");
    const std::string path = settings::configPath(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
    if (!path.empty()) reader.readFile(path);
    for (const std::string& m : reader.messages()) std::fprintf(stderr, "%s\n", m.c_str());
    const std::size_t fromFile = reader.messages().size();
    for (const options::Given& g : parsed.given)
        if (g.option) takeSetting(reader, g);
    const settings::Settings chosen = reader.finish();
    for (std::size_t i = fromFile; i < reader.messages().size(); ++i)
        std::fprintf(stderr, "%s\n", reader.messages()[i].c_str());
    sdl::useSettings(chosen);
}

}  // namespace

int main(int argc, char** argv) {
    ReplayOptions replays;
    int speed = 1;
    const options::Parsed parsed = options::parse(gameProgram, argc, argv);
    for (const options::Given& g : parsed.given) {
        if (!g.option) {
            if (!platform::startupOption(g.arg)) refuse(std::string("unknown option ") + g.arg + " (try --help)");
            continue;
        }
        switch (static_cast<GameOption>(g.option->id)) {
        case GameHelp:
        case GameVersion: break;  // answered before the game object was made
        case GameFullscreen:
            if (!platform::startupOption(g.arg)) refuse(std::string("unknown option ") + g.arg + " (try --help)");
            break;
        case GameScaling:
        case GameCrt:
        case GameVolume:
        case GameMute:
        case GameKey:
        case GamePad: break;  // with the settings file, below
        case GameRecord: replays.record = g.value; break;
        case GameReplay: replays.replay = g.value; break;
        case GameSpeed: {
            char* end = nullptr;
            const long n = std::strtol(g.value, &end, 10);
            if (*end || n < 1 || n > 100) refuse("--speed takes a number from 1 to 100");
            speed = static_cast<int>(n);
            break;
        }
        }
    }
    if (parsed.missingValue) refuse(std::string(parsed.missingValue) + " needs a value (try --help)");
    useSettings(parsed);
    replay::setSpeed(speed);
    runGame(startReplay("tarvolk", replays, std::nullopt));
}

// tarvolk-sim: the whole game on the headless backend, driven by a key script
// or by the automatic player.
#include "app/keyscript.h"
#include "app/programs.h"
#include "app/replay_options.h"
#include "autoplay/bot.h"
#include "game/entry.h"
#include "storage/files.h"
#include "game/game.h"
#include "platform/headless/headless.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <unistd.h>

namespace {

constexpr int EXIT_USAGE = 64;

// Where the simulator was started: file names given on the command line are
// taken from there, whatever folder the game runs in.
// A plain array: it is set before static initialisation would build a string.
char startFolder[4096];

// A file name from the command line, as seen from the folder the game runs in.
std::string fromStart(const std::string& path) {
    if (!startFolder[0] || path.empty() || path[0] == '/') return path;
    return std::string(startFolder) + "/" + path;
}

// Runs before static initialisation builds the game object, which reads the
// high-score table: --help and --version never touch the data files. (glibc
// hands the program's arguments to such functions.)
// --dir is taken here too, so that the table is read in the folder the game
// runs in, and a replay to play gives the game its own table.
[[gnu::constructor(101)]] void takeEarlyOptions(int argc, char** argv, char**) {
    const options::Parsed parsed = options::parse(simProgram, argc, argv);
    options::answerInfo(simProgram, parsed);
    const char* dir = nullptr;
    const char* replayFile = nullptr;
    for (const options::Given& g : parsed.given) {
        if (g.option && g.option->id == SimDir) dir = g.value;
        if (g.option && g.option->id == SimReplay) replayFile = g.value;
    }
    if (dir) {
        if (!::getcwd(startFolder, sizeof startFolder)) startFolder[0] = 0;
        if (::chdir(dir) != 0) {
            std::fprintf(stderr, "tarvolk-sim: cannot run in %s: %s\n", dir, std::strerror(errno));
            std::_Exit(EXIT_USAGE);
        }
    }
    if (replayFile) openReplayEarly(fromStart(replayFile));
}

[[noreturn]] void usage(const std::string& why) {
    std::fprintf(stderr, "tarvolk-sim: %s\n", why.c_str());
    std::fputs(simProgram.usage, stderr);
    // Not a normal exit: the game object's clean-up would save a table here.
    platform::exitImmediate(EXIT_USAGE);
}

bool parseNumber(const char* s, std::uint64_t& out) {
    if (!s || !*s) return false;
    char* end = nullptr;
    errno = 0;
    out = std::strtoull(s, &end, 10);
    return errno == 0 && *end == 0 && s[0] != '-';
}

std::string jsonReport(int status) {
    char buf[512];
    std::snprintf(buf, sizeof buf,
                  "{\"status\": %d, \"virtual_ms\": %llu, \"ticks\": %llu, \"level\": %d, "
                  "\"score\": %ld, \"lives\": %d, \"levels_cleared\": %d, \"lives_lost\": %d}\n",
                  status, static_cast<unsigned long long>(headless::now()),
                  static_cast<unsigned long long>(playStats.ticks), game.level, static_cast<long>(game.score),
                  game.lives, playStats.levelsCleared, playStats.livesLost);
    return buf;
}

}  // namespace

int main(int argc, char** argv) {
    std::optional<std::uint32_t> seed;
    std::string keysFile, reportFile;
    std::optional<std::uint64_t> limit;
    bool bot = false;
    struct ShotArg {
        std::uint64_t ms;
        std::string path;
    };
    std::vector<ShotArg> shots;
    ReplayOptions replays;

    const options::Parsed parsed = options::parse(simProgram, argc, argv);
    for (const options::Given& g : parsed.given) {
        if (!g.option) {
            if (!platform::startupOption(g.arg)) usage(std::string("unknown option ") + g.arg);
            continue;
        }
        std::uint64_t n = 0;
        switch (static_cast<SimOption>(g.option->id)) {
        case SimHelp:
        case SimVersion:
        case SimDir: break;  // taken before the game object was made
        case SimSeed:
            if (!parseNumber(g.value, n) || n > 0xFFFFFFFFull) usage("--seed needs a number");
            seed = static_cast<std::uint32_t>(n);
            break;
        case SimKeys: keysFile = fromStart(g.value); break;
        case SimShot: {
            const std::string v = g.value;
            const auto colon = v.find(':');
            if (colon == std::string::npos || colon + 1 == v.size() || !parseNumber(v.substr(0, colon).c_str(), n))
                usage("--shot needs MS:FILE");
            shots.push_back({n, fromStart(v.substr(colon + 1))});
            break;
        }
        case SimLimit:
            if (!parseNumber(g.value, n) || n == 0) usage("--limit needs a number above 0");
            limit = n;
            break;
        case SimBot: bot = true; break;
        case SimReport: reportFile = fromStart(g.value); break;
        case SimRecord: replays.record = fromStart(g.value); break;
        case SimReplay: replays.replay = fromStart(g.value); break;
        }
    }
    if (parsed.missingValue) usage(std::string("missing value for ") + parsed.missingValue);

    // One of them steers: a script would fight the bot for the latched key.
    if (bot && !keysFile.empty()) usage("--bot and --keys cannot be used together");
    // A replay brings its own keys and seed; a key script steers its playback.
    if (!replays.replay.empty() && (bot || seed)) usage("--replay cannot be used with --bot or --seed");

    if (!keysFile.empty()) {
        files::InputFile in(keysFile);
        if (!in.isOpen()) {
            std::fprintf(stderr, "tarvolk-sim: cannot read %s: %s\n", keysFile.c_str(), in.error().c_str());
            platform::exitImmediate(EXIT_USAGE);
        }
        const KeyScript script = parseKeyScript(in);
        if (!script.error.empty()) {
            std::fprintf(stderr, "tarvolk-sim: %s:%llu: %s\n", keysFile.c_str(),
                         static_cast<unsigned long long>(script.errorLine), script.error.c_str());
            platform::exitImmediate(EXIT_USAGE);
        }
        for (const ScriptedKey& k : script.keys) {
            if (k.isBreak)
                headless::breakAt(k.ms);
            else
                headless::pushKeyAt(k.ms, k.word);
        }
    }
    if (bot) {
        static Bot player;  // lives until the process ends
        installBot(player);
    }
    for (const ShotArg& s : shots) headless::scheduleShot(s.ms, s.path);
    // A replay plays to its end unless told otherwise.
    headless::setLimit(limit.value_or(replays.replay.empty() ? 3600000 : 0));
    headless::keepPaletteLog(false);
    if (!reportFile.empty()) {
        headless::setExitHook([reportFile](int status) {
            const std::string report = jsonReport(status);
            std::string error;
            if (!files::replaceFile(
                    reportFile, [&](std::FILE* f) { return files::writeAll(f, report.data(), report.size()); }, error))
                std::fprintf(stderr, "tarvolk-sim: report not written: %s\n", error.c_str());
        });
    }
    runGame(startReplay("tarvolk-sim", replays, seed));
}

#include "app/replay_options.h"

#include "app/keyscript.h"
#include "app/options.h"
#include "formats/pictures.h"
#include "game/game.h"
#include "platform/platform.h"
#include "platform/replay.h"
#include "storage/files.h"

#include <cstdio>
#include <unistd.h>

static_assert(replay::TABLE_BYTES == HIGH_SCORE_FILE_BYTES);

namespace {

// What the early scan found. Made on first use: it runs before static
// initialisation.
struct Early {
    bool done = false;
    std::string error;  // why the replay is refused, or empty
    replay::Header header;
};

Early& early() {
    static auto* e = new Early;
    return *e;
}

// The pictures file's checksum; a file of more pictures than the game can
// number is refused unread. A browser may have only the file's head yet: the
// sum its server promised for the whole stands, or the whole is waited for.
bool picturesChecksum(std::uint64_t& sum, std::string& error) {
    if (platform::promisedChecksum(PICTURES_FILE, sum)) return true;
    platform::awaitFile(PICTURES_FILE, -1);
    return replay::fileChecksum(PICTURES_FILE, (MAX_PICTURES + 1) * PICTURE_BYTES - 1, sum, error);
}

// The table file's bytes as the game has just read them, or none.
std::optional<std::string> tableAtStart() {
    files::Opened f = files::openForReading(highScoreFilePath());
    if (!f) return std::nullopt;
    std::string bytes(replay::TABLE_BYTES, '\0');
    const long n = files::readUpTo(f.fd, bytes.data(), bytes.size());
    ::close(f.fd);
    if (n < 0) return std::nullopt;
    bytes.resize(static_cast<std::size_t>(n));
    return bytes;
}

}  // namespace

void openReplayEarly(const std::string& path) {
    Early& e = early();
    e.done = true;
    const std::string folder = replay::makePrivateFolder(e.error);
    if (folder.empty()) return;
    static const auto* table = new std::string(folder + "/" + HIGH_SCORE_FILE);
    keepHighScoresIn(table->c_str());
    if (!replay::openReplay(path, e.header, e.error)) return;
    if (e.header.gameVersion != options::version) {
        e.error =
            path + ": recorded by Tarvolk " + shownInMessage(e.header.gameVersion) + "; this is " + options::version;
        return;
    }
    std::uint64_t pictures = 0;
    if (!picturesChecksum(pictures, e.error)) return;
    if (e.header.picturesChecksum != pictures) {
        e.error = path + ": recorded with another pictures file than this folder's tarvolk.pic";
        return;
    }
    const std::string& bytes = e.header.highScores.value_or("");
    bool exists = false;
    if (e.header.highScores &&
        !files::createFile(
            *table, [&](std::FILE* f) { return files::writeAll(f, bytes.data(), bytes.size()); }, e.error, exists))
        return;
    replay::startPlaying();
}

bool startRecordingTo(const std::string& path, std::optional<std::uint32_t> seed, std::string& error) {
    std::uint64_t pictures = 0;
    return picturesChecksum(pictures, error) &&
           replay::startRecording(path, {options::version, pictures, seed, tableAtStart()}, error);
}

std::optional<std::uint32_t> startReplay(const char* program, const ReplayOptions& options,
                                         std::optional<std::uint32_t> seed) {
    if (options.record.empty() && options.replay.empty()) return seed;
    if (!options.record.empty() && !options.replay.empty()) {
        std::fprintf(stderr, "%s: --record and --replay cannot be used together\n", program);
        platform::exitImmediate(64);
    }
    std::string error;
    if (!options.record.empty()) {
        if (!startRecordingTo(options.record, seed, error)) {
            std::fprintf(stderr, "%s: %s\n", program, error.c_str());
            platform::exitImmediate(64);
        }
        return seed;
    }
    if (!early().done) openReplayEarly(options.replay);
    if (!early().error.empty()) {
        std::fprintf(stderr, "%s: cannot play the replay: %s\n", program, early().error.c_str());
        platform::exitImmediate(65);
    }
    return early().header.seed;
}

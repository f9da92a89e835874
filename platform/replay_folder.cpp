// The private folder a replayed game saves into: the player's own files are
// never read or written by a replay.
#include "platform/replay.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <unistd.h>

namespace replay {

namespace {

// A plain array: it may be set before static initialisation.
char folder[4096];

void removeAtExit() { removePrivateFolder(); }

}  // namespace

std::string makePrivateFolder(std::string& error) {
    const char* tmp = std::getenv("TMPDIR");
    std::string name = std::string(tmp && *tmp ? tmp : "/tmp") + "/tarvolk-replay-XXXXXX";
    if (name.size() >= sizeof folder || !::mkdtemp(name.data())) {  // mode 0700
        error = "cannot make a folder for the replayed game's high scores in " + name.substr(0, name.rfind('/')) +
                ": " + (name.size() >= sizeof folder ? "the name is too long" : std::strerror(errno));
        return "";
    }
    std::memcpy(folder, name.c_str(), name.size() + 1);
    // The game object saves as it is destroyed, after this has been set up:
    // an exit handler set up now runs after that.
    std::atexit(removeAtExit);
    return name;
}

void removePrivateFolder() {
    if (!folder[0]) return;
    // Only this process writes there: whatever is in it is the game's.
    if (DIR* dir = ::opendir(folder)) {
        while (const dirent* e = ::readdir(dir)) {
            if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
            ::unlinkat(::dirfd(dir), e->d_name, 0);
        }
        ::closedir(dir);
    }
    ::rmdir(folder);
    folder[0] = 0;
}

}  // namespace replay

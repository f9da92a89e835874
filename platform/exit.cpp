// The two ways out, the same for every backend.
#include "platform/common.h"
#include "platform/replay.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace platform::detail {

namespace {

std::function<void(int)>& exitHook() {
    static auto* hook = new std::function<void(int)>;  // never destroyed: usable during exit
    return *hook;
}

void runExitHook(int status) {
    // Taken out first: a hook that ends the process itself finds none.
    if (auto hook = std::exchange(exitHook(), nullptr)) hook(status);
}

}  // namespace

void setExitHook(std::function<void(int)> hook) { exitHook() = std::move(hook); }

}  // namespace platform::detail

namespace platform {

void exitNormal(int status) {
    replay::finish();
    detail::runExitHook(status);
    std::exit(status);
}

void exitImmediate(int status) {
    // The game writes its last words just before; nothing flushes them after.
    std::fflush(stdout);
    std::fflush(stderr);
    replay::finish();
    detail::runExitHook(status);
    replay::removePrivateFolder();
    std::_Exit(status);
}

}  // namespace platform

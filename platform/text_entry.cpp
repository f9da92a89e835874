// The game asking for typed text, passed to the backend that wants to know.
#include "platform/common.h"
#include "platform/replay.h"

#include <utility>

namespace platform::detail {

namespace {

std::function<void(bool)>& textEntryHook() {
    static auto* hook = new std::function<void(bool)>;  // never destroyed: usable during exit
    return *hook;
}

}  // namespace

void setTextEntryHook(std::function<void(bool)> hook) { textEntryHook() = std::move(hook); }

}  // namespace platform::detail

namespace platform {

void textEntry(bool on) {
    // A replay types its own name: no keyboard opens for the watcher.
    if (replay::mode() == replay::Mode::Playing) on = false;
    if (const auto& hook = detail::textEntryHook()) hook(on);
}

}  // namespace platform

#include "platform/web/web_replay.h"

#include "platform/replay.h"

#include <emscripten.h>

#include <string>

namespace {

// clang-format off
EM_JS(void, host_replay_title, (const char* text), { Module.tarvolkReplays.title(UTF8ToString(text)); });
// clang-format on

}  // namespace

namespace webreplay {

void showTitle() {
    if (replay::mode() != replay::Mode::Playing) return;
    static auto* sent = new std::string;  // never destroyed: used during exit
    const std::string& title = replay::viewerTitle();
    if (title == *sent) return;
    *sent = title;
    host_replay_title(title.c_str());
}

}  // namespace webreplay

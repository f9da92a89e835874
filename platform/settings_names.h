// Looking up the names the settings use, for the reader.
#pragma once

#include "platform/settings.h"

#include <optional>
#include <string_view>

namespace settings {

std::optional<GameKey> gameKeyNamed(std::string_view name);
// A key the settings may give a game key (a USB usage).
std::optional<unsigned> keyNamed(std::string_view name);
// A gamepad button, in SDL's numbering.
std::optional<int> buttonNamed(std::string_view name);

}  // namespace settings

// What the page shows of a replay being watched. Private to the web backend.
#pragma once

namespace webreplay {

// While a replay plays: tells the page its progress, speed and state when
// they changed.
void showTitle();

}  // namespace webreplay

// What each backend supplies: its live answers, before any replay sees them.
// The platform calls that a replay records or plays back (keys, waits,
// sleeps, the clocks) are written once on top of these, in calls.cpp: a
// backend never talks to the replay itself. Not for use outside platform/.
#pragma once

#include "platform/platform.h"

#include <cstdint>

namespace platform::backend {

// What every [break point] call does first, once the call is counted: a
// break acted on, the machine's news read, a pause held through.
void enter();

// True when a keystroke waits in the buffer; presents first when due.
bool keyWaiting();
// The next keystroke in the buffer; 0 when none waits.
KeyWord takeKey();
// Empties the buffer.
void dropKeys();
// Waits until a keystroke waits (true), a break is pending or ms milliseconds
// have passed, presenting when due; time frozen by a pause does not count.
bool waitForKey(int ms);

// ms milliseconds pass (nothing for ms <= 0), presenting when due on the way.
void sleep(int ms);
// One paced step of a fade, ms long.
void pacedStep(int ms);
// Milliseconds since an arbitrary start, steadily rising.
std::uint64_t clockMs();

}  // namespace platform::backend

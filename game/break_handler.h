// What a break (Ctrl-C, Ctrl-Break) does: a one-second 440 Hz beep, then the
// program ends at once, as DOS's break handler did.
#pragma once

// Sounds the tone and returns 0, which asks for the immediate end.
int breakHandler();

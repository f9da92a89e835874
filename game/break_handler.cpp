/*
 * Sounds a fixed tone and holds its caller until the second is over.
 */
#include "game/break_handler.h"

#include "platform/platform.h"

int breakHandler() {
    platform::tone(440);
    platform::sleepMs(1000);
    platform::silence();
    return 0;
}

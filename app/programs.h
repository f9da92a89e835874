// The option tables of the programs built in app/.
#pragma once

#include "app/options.h"

// tarvolk-sim
enum SimOption {
    SimDir,
    SimSeed,
    SimKeys,
    SimShot,
    SimLimit,
    SimBot,
    SimReport,
    SimRecord,
    SimReplay,
    SimHelp,
    SimVersion
};
extern const options::Program simProgram;

// tarvolk, the window
enum GameOption {
    GameFullscreen,
    GameScaling,
    GameCrt,
    GameVolume,
    GameMute,
    GameKey,
    GamePad,
    GameRecord,
    GameReplay,
    GameSpeed,
    GameHelp,
    GameVersion
};
extern const options::Program gameProgram;

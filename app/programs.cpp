/*
 * Holds the option and key tables of the two programs as constant data, with no functions. The
 * arrays are private to this file and are reached through the two Program objects, which carry
 * spans over them beside the usage text. options::parse matches arguments against the rows, and
 * the help and manual writers print them in the order they stand, so moving a row moves it there
 * too. The const objects get external linkage from the extern declarations in the header, which
 * must stay included.
 */
#include "app/programs.h"

using options::Info;
using options::Option;

namespace {

// A row whose fourth field is set makes parse take the next argument as its value, so changing
// that field changes how command lines are read, not just the help. Ranges and forbidden pairs are
// only words here, and editing them does not change what is accepted. The seed's upper end,
// 4294967295, is the largest 32-bit unsigned number; the default limit, 3600000, is 60 x 60 x 1000
// milliseconds.
constexpr Option SIM_OPTIONS[] = {
    {SimDir, "--dir", nullptr, "DIR",
     "Run the game in the folder <DIR>. File names given with the other options are still taken from the "
     "folder *tarvolk-sim* was started in."},
    {SimSeed, "--seed", nullptr, "N",
     "Seed the random numbers with <N>, from 0 to 4294967295, so that a run can be repeated exactly. "
     "Without it, the seed comes from the calendar time."},
    {SimKeys, "--keys", nullptr, "FILE", "Press the keys of the key script <FILE> (see *KEY SCRIPTS*)."},
    {SimShot, "--shot", nullptr, "MS:FILE",
     "Save the screen at virtual time <MS> (milliseconds from the start) as an indexed PNG image in <FILE>. "
     "May be given more than once."},
    {SimLimit, "--limit", nullptr, "MS",
     "End the run at virtual time <MS> with exit status 124. <MS> must be above 0; the default is 3600000, "
     "one virtual hour, except with *--replay*, which plays to its end."},
    {SimBot, "--bot", nullptr, nullptr,
     "Let the automatic player steer; it clears level after level. Cannot be combined with *--keys*."},
    {SimReport, "--report", nullptr, "FILE",
     "When the run ends, write a one-line JSON summary to <FILE>: *status*, *virtual_ms*, *ticks*, *level*, "
     "*score*, *lives*, *levels_cleared* and *lives_lost*."},
    {SimRecord, "--record", nullptr, "FILE",
     "Write a replay of the run, keys or automatic player alike, to <FILE>. A file already there is replaced "
     "only when it is a replay."},
    {SimReplay, "--replay", nullptr, "FILE",
     "Play a replay back in virtual time, whether the simulator or the window recorded it; *--shot*, "
     "*--limit* and *--report* work as usual. With *--keys*, the script's keys are a viewer's, as in the "
     "window: Space pauses and resumes, + and - change the speed, Right runs ahead to the next level's "
     "start; they never reach the game. Cannot be combined with *--bot* or *--seed*. "
     "A damaged replay, one of another version or pictures file, or one that stops matching the game is "
     "refused with a message and status 65. The replayed game has the high-score table the recorded one "
     "started with; this folder's *tarvolk.dat* is neither read nor written."},
    {SimHelp, "--help", "-h", nullptr, "Print a short usage text and leave.", Info::Help},
    {SimVersion, "--version", nullptr, nullptr, "Print the version and leave.", Info::Version},
};

// parse hands a value on whole, so --key up=w arrives as up=w, and a repeated option gives one
// entry for each time, in order. Adjacent string pieces are joined as they are, so a piece that
// ends in mid-sentence needs its closing space or two words run together. Stars and angle brackets
// are markup and cannot be shown as characters: --help drops them and the manual turns them into
// bold and italics.
constexpr Option GAME_OPTIONS[] = {
    // The window's own option: the backend takes it.
    {GameFullscreen, "--fullscreen", nullptr, nullptr, "Start in full screen."},
    // The settings, as in the settings file; these win over it.
    {GameScaling, "--scaling", nullptr, "MODE",
     "How the picture fills the window, <MODE> being *fit*, the largest picture of the 4:3 shape (the default), or "
     "*whole*, whole pixels: the picture enlarged by whole numbers across and down, each pixel the same size, "
     "as near the 4:3 shape as whole numbers allow, with black bars around it."},
    {GameCrt, "--crt", nullptr, "STATE",
     "A CRT look, <STATE> being *on* or *off* (the default): dark scanlines and, where the graphics card draws "
     "the picture, a soft glow."},
    {GameVolume, "--volume", nullptr, "N", "The loudness of the tone, from 0 (silent) to 100 (the default)."},
    {GameMute, "--mute", nullptr, "STATE",
     "With <STATE> *on*, start with the sound off; *off* is the default. F9 turns the sound off and on while "
     "playing."},
    {GameKey, "--key", nullptr, "MAP",
     "Give one of the game's keys (*up*, *down*, *left*, *right*, *space*, *enter*, *esc*) another key, "
     "<MAP> being the game's key, *=* and the key named as in *SETTINGS*: *--key up=w*. May be given more "
     "than once."},
    {GamePad, "--pad", nullptr, "MAP",
     "Give one of the game's keys another gamepad button, <MAP> being the game's key, *=* and the button (*a*, *b*, "
     "*x*, *y*, *back*, *guide*, *start*, "
     "*leftstick*, *rightstick*, *leftshoulder*, *rightshoulder*, *dpup*, *dpdown*, *dpleft*, *dpright*): "
     "*--pad space=b*. May be given more than once."},
    {GameRecord, "--record", nullptr, "FILE",
     "Write a replay of the game played to <FILE>, as the game goes, so that even a run cut short leaves a "
     "replay of what was played. A file already there is replaced only when it is a replay."},
    {GameReplay, "--replay", nullptr, "FILE",
     "Play a replay back in the window at its own pace. The player's keys do not reach the game: Space "
     "pauses and resumes the replay, + and - double and halve its speed (from 1/4x to 8x), Right runs ahead "
     "to the start of the next level, showing nothing on the way; the window's title tells how far the "
     "replay has played, its speed and these keys. None of it changes the replayed game. Pause, F11, F12 "
     "and closing the window work as usual. A replay made with another pictures file or another "
     "version of Tarvolk is refused. The replayed game has the high-score table the recorded one started "
     "with; the player's own *tarvolk.dat* is neither read nor written."},
    {GameSpeed, "--speed", nullptr, "N", "With *--replay*, start playing <N> times as fast (1 to 100)."},
    {GameHelp, "--help", "-h", nullptr, "Print a short usage text and leave.", Info::Help},
    {GameVersion, "--version", nullptr, nullptr, "Print the version and leave.", Info::Version},
};

// The same words stand in the README's table of keys.
constexpr options::Key GAME_KEYS[] = {
    {"Arrow keys",
     "Steer; a direction, once pressed, is kept. At sea the opposite arrow stops you; pressed again, it turns "
     "you onto your own trail, which costs a life. After coming ashore you stand still until you press a key."},
    {"Space", "Stop."},
    {"Esc", "Give up the game; the high-score table follows. On the table, leave Tarvolk."},
    {"Alt+Enter, F11", "Full screen on and off; *--fullscreen* starts in it."},
    {"Pause",
     "Pause until another key is pressed: the picture dims under a PAUSED sign. Losing the window's focus "
     "pauses too, until a key is pressed once the focus is back."},
    {"F9", "Sound off and on; a short sign says which."},
    {"F12", "Save a screenshot, <tarvolk-NNNN.png>, in the game's folder."},
    {"Ctrl+C", "Break: a beep of a second, then the game ends, as on DOS."},
};

}  // namespace

// constinit makes the compiler refuse an initialiser that would have to run at start-up, so this
// can be read before static initialisation. With about null, helpText leaves that paragraph out;
// keys is not given and so is an empty span, for which helpText prints neither a Keys nor an
// Options heading and manKeys returns an empty string. The usage text is written by hand, so a new
// row in the table needs its own mention here.
constinit const options::Program simProgram = {
    "tarvolk-sim",
    "usage: tarvolk-sim [--dir DIR] [--seed N] [--keys FILE] [--shot MS:FILE]...\n"
    "                   [--limit MS] [--bot] [--report FILE]\n"
    "                   [--record FILE | --replay FILE]\n",
    nullptr,
    SIM_OPTIONS,
};

// helpText prints usage and about as they stand, so their line breaks are set by hand and markup
// in them would show. usage ends in a newline and about does not, because helpText adds that one.
// The keys are listed before the options in a column of their own: the longest, Alt+Enter, F11,
// has 14 characters, so their help starts after 18. The brackets tie --speed to --replay for the
// reader only; parse takes --speed alone as well.
constinit const options::Program gameProgram = {
    "tarvolk",
    "usage: tarvolk [--fullscreen] [--scaling MODE] [--crt STATE] [--volume N]\n"
    "               [--mute STATE] [--key MAP]... [--pad MAP]...\n"
    "               [--record FILE | --replay FILE [--speed N]]\n",
    "Uncover more than 70% of each picture. A gamepad plays too: the d-pad or\n"
    "the left stick steers, the south button is Space, Start is Enter and Back\n"
    "is Esc. Reads tarvolk.pic and keeps tarvolk.dat in the current folder,\n"
    "and its settings from $XDG_CONFIG_HOME/tarvolk/tarvolk.conf.",
    GAME_OPTIONS,
    GAME_KEYS,
};

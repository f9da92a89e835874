// The browser half of the web backend (web.cpp calls it as
// Module.tarvolkHost): canvas, keyboard, pause, sleeps, Web Audio and the files.
// This file makes the one host object; host_files.js, host_screen.js,
// host_waits.js and host_sound.js, joined after it, each add their part.
//
// The page sets, before this script loads:
//   Module.canvas          the 320x200 canvas
//   Module.picturesUrl     the default pictures (pictures.js fetches them)
//   Module.onGraphics(on)  the game opened or closed its screen
//   Module.onPaused(on)    the game froze or went on
//   Module.onStatus(text)  the level being played, for the title; '' between levels
//   Module.onFullscreen()  the player asked for full screen (Alt+Enter, F11)
//   Module.onEnded(status) the game ended and its files are stored
//   Module.onNotice(text)  a fault around the game (a save that failed) for
//                          the player to read, already on standard error
//   Module.onTextEntry(on) the game waits for a typed name, or no longer
//   Module.onFirstPicture() the screen shows something other than black
//   Module.keyForGame(e)   false for a keydown that belongs to the page (a
//                          focused button, Tab); without it, every key is the game's
//   Module.print, Module.printErr  the game's standard output and error

Module.tarvolkHost = (function () {
  'use strict';
  var host = {
    running: false,  // main has started and not ended
    ended: false,
    storageOk: false,
    // For the tests and benchmarks: presentations, when the first picture
    // showed (ms since navigation), and the start and asked length of sleeps.
    stats: { presents: 0, firstPictureMs: -1, sleeps: [] },
  };

  // What the game tells the page, passed on as it is.
  host.notice = function (text) {
    if (Module.onNotice) Module.onNotice(text);
  };

  host.status = function (text) {
    if (Module.onStatus) Module.onStatus(text);
  };

  host.paused = function (on) {
    if (Module.onPaused) Module.onPaused(on);
  };

  host.textEntry = function (on) {
    if (Module.onTextEntry) Module.onTextEntry(on);
  };

  return host;
})();

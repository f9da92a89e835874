// The browser half of the web backend (web.cpp calls it as
// Module.tarvolkHost): canvas, keyboard, pause, sleeps, Web Audio and the files.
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
//
// Files: the game runs in /tarvolk (in memory) with tarvolk.pic and
// tarvolk.dat, as on the desktop. /store is the browser's IndexedDB (IDBFS)
// and keeps the high-score table and the player's own pictures, if any; the
// default pictures come with the page each time (pictures.js).

Module.tarvolkHost = (function () {
  'use strict';
  var GAME_DIR = '/tarvolk';
  var STORE_DIR = '/store';
  var TABLE = 'tarvolk.dat';
  var PICTURES = 'tarvolk.pic';
  var PICTURE_BYTES = 768 + 64000;
  // A file of this many pictures is far past any real set: refused.
  var MAX_PICTURES = 1000;
  var W = 320;
  var H = 200;

  var host = {
    running: false,  // main has started and not ended
    ended: false,
    storageOk: false,
    // For the tests and benchmarks: presentations, when the first picture
    // showed (ms since navigation), and the start and asked length of sleeps.
    stats: { presents: 0, firstPictureMs: -1, sleeps: [] },
  };

  // --- Files -------------------------------------------------------------------

  var syncChain = Promise.resolve();
  // One IndexedDB transfer at a time, in the order asked; populate: from the
  // storage into /store, else from /store to the storage.
  function sync(populate) {
    var run = syncChain.then(function () {
      return new Promise(function (resolve, reject) {
        FS.syncfs(populate, function (err) { err ? reject(err) : resolve(); });
      });
    });
    syncChain = run.catch(function () {});
    return run;
  }

  function exists(path) {
    try { FS.stat(path); return true; } catch (e) { return false; }
  }
  function read(path) {
    try { return FS.readFile(path); } catch (e) { return null; }
  }
  function sameBytes(a, b) {
    if (!a || !b || a.length !== b.length) return false;
    for (var i = 0; i < a.length; ++i) if (a[i] !== b[i]) return false;
    return true;
  }

  // What the game's table file looked like when last stored: a save renames a
  // new file over it, which makes a new node. Looked at in every platform
  // call, so by the node itself, without resolving the path.
  var tableMark = null;
  var gameDir = null;
  function tableState() {
    var node = null;
    var contents = gameDir && gameDir.contents;
    if (contents && typeof contents === 'object' && !ArrayBuffer.isView(contents)) {
      node = contents[TABLE] || null;
    } else {
      // Not a folder of the memory file system: by the path, slower.
      try { node = FS.lookupPath(GAME_DIR + '/' + TABLE).node; } catch (e) { node = null; }
    }
    return node ? { node: node, time: node.timestamp, size: node.usedBytes } : null;
  }
  function sameState(a, b) {
    return a === b || (!!a && !!b && a.node === b.node && a.time === b.time && a.size === b.size);
  }
  var storedTable = null;  // the bytes last put into the storage or taken from it

  host.filesChanged = function () {
    return !host.ended && !sameState(tableState(), tableMark);
  };

  // Stores the game's table. Other tabs of the page may have stored since:
  // their state is read first, so their own pictures are not undone.
  host.flushFiles = function () {
    var path = GAME_DIR + '/' + TABLE;
    tableMark = tableState();
    var bytes = read(path);
    if (!host.storageOk || !bytes) return Promise.resolve();
    return sync(true).catch(function () {}).then(function () {
      FS.writeFile(STORE_DIR + '/' + TABLE, bytes);
      storedTable = bytes;
      return sync(false);
    }).catch(function (err) {
      Module.printErr('tarvolk: cannot keep the high scores in the browser: ' + err);
    });
  };

  // Back from another tab: a table that tab stored replaces ours on disk, so
  // that the game's next read sees it.
  function refreshTable() {
    if (!host.storageOk || host.ended) return;
    sync(true).then(function () {
      var stored = read(STORE_DIR + '/' + TABLE);
      if (!stored || sameBytes(stored, storedTable) || host.ended) return;
      var path = GAME_DIR + '/' + TABLE;
      if (host.filesChanged()) return;  // a save of ours waits to be stored
      FS.writeFile(path, stored);
      storedTable = stored;
      tableMark = tableState();
    }).catch(function () {});
  }

  // Checks a pictures file the player chose; the reason when it is refused.
  // The size is looked at here; the pictures themselves by the checks of
  // `tarvolk-pics info`, compiled in (app/web_pictures.cpp).
  host.checkPictures = function (bytes) {
    var n = bytes.length;
    if (n === 0) return 'the file is empty';
    if (n % PICTURE_BYTES !== 0)
      return 'its size (' + n + ' bytes) is not a whole number of pictures of ' + PICTURE_BYTES + ' bytes';
    if (n / PICTURE_BYTES > MAX_PICTURES)
      return 'it holds ' + n / PICTURE_BYTES + ' pictures, more than ' + MAX_PICTURES;
    HEAPU8.set(bytes, Module._tarvolk_web_pictures_buffer(n));
    var why = UTF8ToString(Module._tarvolk_web_check_pictures());
    return why ? why.replace(/^picture (\d+)/, 'its picture $1') : null;
  };

  // Keeps the player's own pictures file (null: back to the default set) in
  // the browser's storage; the high-score table stays as it is. Resolves to
  // null, or to the reason the file was refused or could not be kept.
  host.keepPictures = function (bytes) {
    if (bytes) {
      var why = host.checkPictures(bytes);
      if (why) return Promise.resolve(why);
    }
    if (!host.storageOk) return Promise.resolve('the browser keeps no files for this page');
    return sync(true).catch(function () {}).then(function () {
      var path = STORE_DIR + '/' + PICTURES;
      if (bytes) FS.writeFile(path, bytes);
      else if (exists(path)) FS.unlink(path);
      // Our table, stored or not yet, goes along rather than an older one.
      var table = read(GAME_DIR + '/' + TABLE);
      if (table) FS.writeFile(STORE_DIR + '/' + TABLE, table);
      return sync(false);
    }).then(function () { return null; }, function (err) { return String(err); });
  };

  host.ownPictures = function () { return exists(STORE_DIR + '/' + PICTURES); };

  // Told on the page too: otherwise a player learns it only when the table
  // comes back empty at the next visit.
  function noStorage(why) {
    Module.printErr('tarvolk: the browser keeps no files for this page (' + why + ')');
    host.notice('This browser keeps nothing for this page: high scores and own pictures last only until it is left.');
  }

  function prepareFiles() {
    FS.mkdir(GAME_DIR);
    var stored = (typeof indexedDB !== 'undefined')
      ? Promise.resolve().then(function () {
          FS.mkdir(STORE_DIR);
          FS.mount(IDBFS, {}, STORE_DIR);
          return sync(true);
        }).then(function () { host.storageOk = true; }, function (err) { noStorage(String(err)); })
      : Promise.resolve().then(function () { noStorage('no IndexedDB'); });
    return stored.then(function () {
      var table = host.storageOk ? read(STORE_DIR + '/' + TABLE) : null;
      if (table) FS.writeFile(GAME_DIR + '/' + TABLE, table);
      storedTable = table;
      var own = host.storageOk ? read(STORE_DIR + '/' + PICTURES) : null;
      if (own) {
        FS.writeFile(GAME_DIR + '/' + PICTURES, own);
        return;
      }
      // Without them the game says "Can't open pictures file" itself.
      return Module.tarvolkPictures.prepare(GAME_DIR + '/' + PICTURES);
    }).then(function () {
      FS.chdir(GAME_DIR);
      gameDir = FS.lookupPath(GAME_DIR).node;
      tableMark = tableState();
    });
  }

  // The storage's database is opened while the code compiles, so that
  // reading it back below does not wait for that too.
  Promise.resolve().then(function () {
    if (typeof indexedDB !== 'undefined' && typeof IDBFS !== 'undefined') IDBFS.getDB(STORE_DIR, function () {});
  }).catch(function () {});

  // The files are made once the code's memory exists: the memory file system
  // writes through it, and a write before it is there throws (a stored table
  // read back while the code still compiled was lost so). The default
  // pictures' first part is fetched meanwhile.
  Module.preRun = [].concat(Module.preRun || [], function () {
    addRunDependency('tarvolk-files');
    Promise.resolve().then(prepareFiles).catch(function (err) {
      Module.printErr('tarvolk: ' + err);
    }).then(function () {
      host.running = true;
      removeRunDependency('tarvolk-files');
    });
  });

  // The end of the program unwinds through the browser's promise of the last
  // wait: it is no error.
  if (typeof window !== 'undefined') {
    window.addEventListener('unhandledrejection', function (e) {
      if (e.reason && e.reason.name === 'ExitStatus') e.preventDefault();
    });
  }

  // --- Screen ------------------------------------------------------------------

  var context = null;
  var surface = null;
  var image = null;
  var imageBuffer = null;

  // The frame is drawn on an OffscreenCanvas that stands in the page's
  // canvas: its frames go to the compositor without a frame of the whole page
  // each time, which costs the browser a third less while playing. Browsers
  // without it draw on the canvas itself.
  function drawing() {
    if (!context) {
      var canvas = Module.canvas;
      surface = canvas.transferControlToOffscreen ? canvas.transferControlToOffscreen() : canvas;
      context = surface.getContext('2d', { alpha: false });
    }
    return context;
  }

  // What the screen shows, as RGBA bytes (the tests read it back).
  host.screenPixels = function () {
    return drawing().getImageData(0, 0, W, H).data;
  };

  // A PNG of the frame.
  host.screenshot = function () {
    drawing();
    if (surface.convertToBlob) return surface.convertToBlob({ type: 'image/png' });
    return new Promise(function (resolve) { surface.toBlob(resolve, 'image/png'); });
  };

  // rects: count rectangles of four int32 (x, y, width, height) that changed.
  host.present = function (pointer, rects, count) {
    drawing();
    // A view of the game's pixels; made again when the memory grows.
    if (!image || imageBuffer !== HEAPU8.buffer || image.pointer !== pointer) {
      image = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, pointer, W * H * 4), W, H);
      image.pointer = pointer;
      imageBuffer = HEAPU8.buffer;
    }
    for (var k = 0, r = rects >> 2; k < count; ++k, r += 4) {
      context.putImageData(image, 0, 0, HEAP32[r], HEAP32[r + 1], HEAP32[r + 2], HEAP32[r + 3]);
    }
    var stats = host.stats;
    ++stats.presents;
    if (stats.firstPictureMs < 0) {
      var words = new Uint32Array(HEAPU8.buffer, pointer, W * H);
      for (var i = 0; i < words.length; ++i) {
        if ((words[i] & 0xFFFFFF) !== 0) {
          stats.firstPictureMs = performance.now();
          Module.tarvolkPictures.titleShown();
          if (Module.onFirstPicture) Module.onFirstPicture();
          break;
        }
      }
    }
  };

  host.graphics = function (open) {
    if (Module.onGraphics) Module.onGraphics(open);
    // A page opened in a hidden tab pauses from the first picture on.
    if (open) updateAway();
  };

  // --- Time --------------------------------------------------------------------

  var waking = null;  // resolves the pending wait on an event
  function timer(fn, ms) { return setTimeout(fn, Math.max(0, ms)); }

  // A presentation that falls due during a sleep or a wait. A timer's delay
  // is cut to whole milliseconds, so it may come a little before the change
  // is due: then it is set again for what is left, or the change would stay
  // unseen until the game next calls.
  function presentLater(ms, presentAfterMs) {
    if (!(presentAfterMs >= 0 && (ms < 0 || presentAfterMs < ms))) return null;
    var pending = { id: null };
    var fire = function () {
      pending.id = null;
      if (host.ended) return;
      var left = Module._tarvolk_web_present_due();
      if (left >= 0) pending.id = timer(fire, Math.ceil(left));
    };
    pending.id = timer(fire, Math.ceil(presentAfterMs));
    return pending;
  }
  function cancel(pending) {
    if (pending && pending.id !== null) clearTimeout(pending.id);
  }

  // askedMs: what the game asked for, before what earlier sleeps overran.
  host.sleep = function (ms, presentAfterMs, askedMs) {
    var sleeps = host.stats.sleeps;
    if (sleeps.length >= 4096) sleeps.splice(0, 2048);
    sleeps.push(performance.now(), askedMs);
    return new Promise(function (resolve) {
      var present = presentLater(ms, presentAfterMs);
      timer(function () {
        cancel(present);
        resolve();
      }, ms);
    });
  };

  // Until an event (a key, the page's return, a break) or ms milliseconds
  // (ms < 0: no limit).
  host.waitEvent = function (ms, presentAfterMs) {
    return new Promise(function (resolve) {
      var present = presentLater(ms, presentAfterMs);
      var limit = null;
      var done = function () {
        cancel(present);
        if (limit !== null) clearTimeout(limit);
        waking = null;
        resolve();
      };
      waking = done;
      if (ms >= 0) limit = timer(done, ms);
    });
  };

  function wake() {
    if (waking) waking();
  }

  // --- Keys, pause, break --------------------------------------------------------

  var FLAG = { ctrl: 1, alt: 2, shift: 4, meta: 8, altGraph: 16, repeat: 32 };

  // A keydown event, or one made by the page's touch controls.
  host.key = function (event) {
    if (!host.running || host.ended || event.isComposing) return;
    var flags = (event.ctrlKey ? FLAG.ctrl : 0) | (event.altKey ? FLAG.alt : 0) |
                (event.shiftKey ? FLAG.shift : 0) | (event.metaKey ? FLAG.meta : 0) |
                (event.repeat ? FLAG.repeat : 0) |
                (event.getModifierState && event.getModifierState('AltGraph') ? FLAG.altGraph : 0);
    stringToUTF8(event.code || '', Module._tarvolk_web_key_code(), 64);
    stringToUTF8(event.key || '', Module._tarvolk_web_key_name(), 64);
    var out = Module._tarvolk_web_key(flags);
    if ((out & 1) && event.preventDefault) event.preventDefault();
    if ((out & 2) && Module.onFullscreen) Module.onFullscreen();
    wake();
  };

  // The page's break button.
  host.requestBreak = function () {
    if (!host.running || host.ended) return;
    Module._tarvolk_web_break();
    wake();
  };

  var away = false;
  function updateAway() {
    var now = document.visibilityState === 'hidden' || !focused;
    if (now === away || !host.running || host.ended) return;
    away = now;
    Module._tarvolk_web_away(away ? 1 : 0);
    if (!away) refreshTable();
    wake();
  }
  var focused = true;
  if (typeof window !== 'undefined') {
    window.addEventListener('keydown', function (e) {
      if (!Module.keyForGame || Module.keyForGame(e)) host.key(e);
    });
    window.addEventListener('blur', function () { focused = false; updateAway(); });
    window.addEventListener('focus', function () { focused = true; updateAway(); });
    document.addEventListener('visibilitychange', updateAway);
  }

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

  // The page asks something over the game: the game waits meanwhile. True
  // when this paused it (and so hold(false) is for the page to call).
  host.hold = function (on) {
    if (!host.running || host.ended) return false;
    var paused = Module._tarvolk_web_hold(on ? 1 : 0) === 1;
    wake();
    return paused;
  };

  // The page's pause button: the Pause key.
  host.pause = function () {
    host.key({ code: 'Pause', key: 'Pause' });
  };

  // --- Speaker -------------------------------------------------------------------

  var audio = null;
  var oscillator = null;
  var gain = null;
  var LOUDEST = 0.06;
  var volume = 1;  // 0 (mute) to 1, the page's setting

  host.setVolume = function (v) {
    volume = Math.min(1, Math.max(0, Number(v) || 0));
    if (gain) gain.gain.value = LOUDEST * volume;
  };
  host.volume = function () { return volume; };

  host.tone = function (hz) {
    try {
      if (!audio) {
        audio = new AudioContext();
        gain = audio.createGain();
        gain.gain.value = LOUDEST * volume;
        gain.connect(audio.destination);
      }
      if (audio.state === 'suspended') audio.resume();
      if (!oscillator) {
        oscillator = audio.createOscillator();
        oscillator.type = 'square';
        oscillator.connect(gain);
        oscillator.start();
      }
      oscillator.frequency.value = Math.min(hz, audio.sampleRate / 2);
    } catch (e) {
      // No audio device: silence, as on the desktop.
    }
  };

  host.silence = function () {
    if (!oscillator) return;
    try {
      oscillator.stop();
      oscillator.disconnect();
      // An idle context still runs the audio thread.
      audio.suspend();
    } catch (e) {}
    oscillator = null;
  };

  // --- Exit ------------------------------------------------------------------------

  // The program ends now; the clean-up it runs (a save) comes before the
  // page hears of it.
  host.ending = function (status) {
    if (host.ended) return;
    host.ended = true;
    host.silence();
    setTimeout(function () {
      var done = !sameState(tableState(), tableMark) ? host.flushFiles() : Promise.resolve();
      done.then(function () {
        if (Module.onEnded) Module.onEnded(status);
      });
    }, 0);
  };

  return host;
})();

// The browser half of the page's replays (Module.tarvolkReplays): every game
// played is recorded into the memory file system and kept in the browser's
// IndexedDB, the last KEEP of them; a replay to watch is put in place before
// the game starts (app/web_main.cpp asks for both paths).
//
// The page sets, before this script loads:
//   Module.replayToWatch()  a promise of { bytes, name } to watch, or of
//                           { refused: why } (or null) to play and record
//   Module.onReplayTitle(t) the replay's progress, speed and state changed
//
// The replays have a database of their own: a replay that cannot be kept (the
// storage full) fails alone, never taking the high-score table's save along.
Module.tarvolkReplays = (function () {
  'use strict';
  var DIR = '/replays';
  var RECORDING = DIR + '/game.tvr';
  var WATCH_DIR = DIR + '/watch';
  var KEEP = 5;
  var DB = 'tarvolk-replays';
  var KEPT = 'replays';      // the last games played, by id
  var OPENED = 'opened';     // the last replay opened from a file
  var MAX_BYTES = 64 << 20;  // far past any game a player plays in one sitting

  var replays = { KEEP: KEEP, MAX_BYTES: MAX_BYTES };
  var watchPath = '';
  var recording = false;
  // This game as it is kept: its id is its start, so the list sorts by it.
  var game = { id: Date.now(), level: 0, score: 0, last: null };
  var keptSize = -1;

  // --- The database ----------------------------------------------------------------

  var opening = null;
  function database() {
    if (!opening) {
      opening = new Promise(function (resolve, reject) {
        if (typeof indexedDB === 'undefined') throw new Error('no IndexedDB');
        var request = indexedDB.open(DB, 1);
        request.onupgradeneeded = function () {
          request.result.createObjectStore(KEPT, { keyPath: 'id' });
          request.result.createObjectStore(OPENED);
        };
        request.onsuccess = function () { resolve(request.result); };
        request.onerror = function () { reject(request.error); };
      });
      opening.catch(function () { opening = null; });
    }
    return opening;
  }

  // work(store) within one transaction; resolves to what it set as result.
  function transact(storeName, mode, work) {
    return database().then(function (db) {
      return new Promise(function (resolve, reject) {
        var t = db.transaction(storeName, mode);
        var out = { result: undefined };
        t.oncomplete = function () { resolve(out.result); };
        t.onerror = t.onabort = function () { reject(t.error || new Error('the transaction was aborted')); };
        work(t.objectStore(storeName), out);
      });
    });
  }

  // --- Recording ------------------------------------------------------------------

  var keeping = Promise.resolve();
  var toldFailure = false;

  // Puts the recording as it stands into the database, then drops the
  // oldest beyond KEEP. A failure is told once; the game and the table go on.
  function keepNow() {
    var bytes = null;
    try { bytes = FS.readFile(RECORDING); } catch (e) { return Promise.resolve(); }
    if (bytes.length === keptSize) return Promise.resolve();
    var record = { id: game.id, level: game.level, score: game.score, last: game.last, bytes: bytes };
    return transact(KEPT, 'readwrite', function (store) {
      store.put(record);
      var keys = store.getAllKeys();
      keys.onsuccess = function () {
        var ids = keys.result.slice().sort(function (a, b) { return b - a; });
        ids.slice(KEEP).forEach(function (id) { if (id !== game.id) store.delete(id); });
      };
    }).then(function () {
      keptSize = bytes.length;
    }, function (err) {
      if (toldFailure) return;
      toldFailure = true;
      var why = 'This game\'s replay could not be kept in the browser (' + err + '); the game and the high scores go on.';
      Module.printErr('tarvolk: ' + why);
      if (Module.onNotice) Module.onNotice(why);
    });
  }

  // One at a time, in order.
  replays.keep = function () {
    if (!recording) return Promise.resolve();
    keeping = keeping.then(keepNow, keepNow);
    return keeping;
  };

  // "level 3, 54%, 4 lives, 1234": what the list and the tests show, of a
  // game played or watched.
  function heard(text) {
    var m = /^level (\d+), \d+%, (\d+) li\w+, (-?\d+)$/.exec(text);
    if (!m) return replays.keep();  // between levels: what was played is kept
    var level = Number(m[1]);
    var score = Number(m[3]);
    var newLevel = level !== (game.last && game.last.level);
    game.last = { level: level, score: score, lives: Number(m[2]) };
    game.level = Math.max(game.level, level);
    game.score = Math.max(game.score, score);
    if (newLevel) replays.keep();
  }

  // The game's end, a level's start and end, the tab hidden, and now and then
  // while playing: a tab closed loses little.
  function hookHost() {
    var host = Module.tarvolkHost;
    var status = host.status;
    host.status = function (text) {
      heard(text);
      status(text);
    };
    var ending = host.ending;
    host.ending = function (status) {
      replays.keep();
      ending(status);
    };
    if (typeof document !== 'undefined') {
      document.addEventListener('visibilitychange', function () {
        if (document.visibilityState === 'hidden') replays.keep();
      });
      window.addEventListener('pagehide', function () { replays.keep(); });
      setInterval(function () { if (!host.ended) replays.keep(); }, 20000);
    }
  }

  // --- What the page asks -----------------------------------------------------------

  // The kept replays, newest first, without their bytes.
  replays.list = function () {
    return transact(KEPT, 'readonly', function (store, out) {
      var all = store.getAll();
      all.onsuccess = function () {
        out.result = all.result.map(function (r) {
          return { id: r.id, level: r.level, score: r.score, last: r.last, size: r.bytes.length,
                   playing: r.id === game.id && recording };
        }).sort(function (a, b) { return b.id - a.id; });
      };
    });
  };

  // A kept replay's bytes, or null.
  replays.bytes = function (id) {
    return transact(KEPT, 'readonly', function (store, out) {
      var get = store.get(id);
      get.onsuccess = function () { out.result = get.result ? get.result.bytes : null; };
    });
  };

  // A replay opened from a file, for the next load to watch (and a reload to
  // watch again) until another is opened.
  replays.open = function (bytes, name) {
    return transact(OPENED, 'readwrite', function (store) { store.put({ bytes: bytes, name: name }, 'last'); });
  };
  replays.opened = function () {
    return transact(OPENED, 'readonly', function (store, out) {
      var get = store.get('last');
      get.onsuccess = function () { out.result = get.result || null; };
    });
  };

  // This game, as the list would show it.
  replays.current = function () {
    return { id: game.id, level: game.level, score: game.score, last: game.last, recording: recording,
             watching: !!watchPath };
  };

  replays.watchPath = function () { return watchPath; };
  replays.recordPath = function () { return recording ? RECORDING : ''; };

  replays.title = function (text) {
    if (Module.onReplayTitle) Module.onReplayTitle(text);
  };

  // A name the file system takes, for messages: the player's file name.
  function safeName(name) {
    var n = String(name || 'replay.tvr').replace(/[^A-Za-z0-9._-]/g, '_').replace(/^\.+/, '').slice(0, 80);
    return n || 'replay.tvr';
  }

  // The game's messages name the replay as the player knows it, not by the
  // folder it was put in.
  var printErr = Module.printErr;
  if (printErr) {
    Module.printErr = function (text) {
      printErr(String(text).split(WATCH_DIR + '/').join(''));
    };
  }

  Module.preRun = [].concat(Module.preRun || [], function () {
    FS.mkdirTree(WATCH_DIR);
    addRunDependency('tarvolk-replay');
    Promise.resolve().then(function () {
      return Module.replayToWatch ? Module.replayToWatch() : null;
    }).then(function (watched) {
      if (watched && watched.bytes) {
        watchPath = WATCH_DIR + '/' + safeName(watched.name);
        FS.writeFile(watchPath, watched.bytes);
        return;
      }
      if (watched && watched.refused) Module.printErr('tarvolk: ' + watched.refused);
      recording = true;
    }).catch(function (err) {
      Module.printErr('tarvolk: ' + err);
      recording = true;
    }).then(function () {
      hookHost();
      removeRunDependency('tarvolk-replay');
    });
  });

  return replays;
})();

// The files of the browser half: the game's folder in memory and the
// browser's storage behind it, and the end of the program, whose clean-up
// saves there. Apart from the rest of Module.tarvolkHost because the table's
// state and the storage's order of transfers are private to it.
//
// The game runs in /tarvolk (in memory) with tarvolk.pic and
// tarvolk.dat, as on the desktop. /store is the browser's IndexedDB (IDBFS)
// and keeps the high-score table and the player's own pictures, if any; the
// default pictures come with the page each time (pictures.js).

(function (host) {
  'use strict';
  var GAME_DIR = '/tarvolk';
  var STORE_DIR = '/store';
  var TABLE = 'tarvolk.dat';
  var PICTURES = 'tarvolk.pic';
  var PICTURE_BYTES = 768 + 64000;
  // A file of this many pictures is far past any real set: refused.
  var MAX_PICTURES = 1000;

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
  host.refreshTable = function () {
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
  };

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
})(Module.tarvolkHost);

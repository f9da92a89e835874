// The default pictures, in two parts, so that the title shows before the
// whole set is read: the game's own screens (the head, made by
// scripts/build-web from the first pictures of the set) are fetched while the
// code compiles, the whole file once the first picture shows. Before each read
// the game asks for the part it needs (web_files.cpp) and waits only for one
// not yet there. A whole file that does not come, or not as whole pictures,
// is said on the page and taken away: the game then says it cannot open its
// pictures.
//
// The head may end in a trailer of 16 bytes: the whole file's size and its
// FNV-1a checksum (64 bits each, little-endian). A replay recorded before the
// whole file has come names its pictures by that sum, and the whole file is
// refused unless it matches.
//
// The page may set Module.picturesUrl and Module.picturesHeadUrl (default
// tarvolk.pic and tarvolk-head.pic), and Module.onLoading(on): the game waits
// for its pictures, or no longer. With Module.replayToWatch (a replay is to be
// watched) the whole file comes first.

Module.tarvolkPictures = (function () {
  'use strict';
  var PICTURE_BYTES = 768 + 64000;
  var NAME = 'tarvolk.pic';
  // This long without a byte of the whole file, it is given up: a stalled
  // connection must not leave the game waiting for ever.
  var STALL_MS = 30000;

  var path = null;  // where the game reads the file, once it may be written
  var have = 0;  // bytes of it there
  var whole = null;  // resolves once the whole file is there or never will be
  var settled = false;
  var promised = null;  // from the head's trailer: {size, sum: [low, high]}
  var TRAILER = 16;

  function get(url, options) {
    return typeof fetch === 'function' ? fetch(url, options) : Promise.reject(new Error('no fetch'));
  }

  // The head, asked for at once (the page preloads it): null when it cannot
  // serve, and the whole file is waited for instead.
  var head = get(Module.picturesHeadUrl || 'tarvolk-head.pic').then(function (r) {
    return r.ok ? r.arrayBuffer() : null;
  }).then(function (buffer) {
    var bytes = buffer && new Uint8Array(buffer);
    if (bytes && bytes.length % PICTURE_BYTES === TRAILER) {
      var words = new DataView(bytes.buffer, bytes.length - TRAILER, TRAILER);
      promised = {
        size: words.getUint32(0, true) + words.getUint32(4, true) * 0x100000000,
        sum: [words.getUint32(8, true), words.getUint32(12, true)],
      };
      bytes = bytes.subarray(0, bytes.length - TRAILER);
    }
    return bytes && bytes.length > 0 && bytes.length % PICTURE_BYTES === 0 ? bytes : null;
  }).catch(function () { return null; });

  // FNV-1a, 64 bits, in four 16-bit limbs (the prime is 2^40 + 0x1b3): the
  // replays' checksum of a file. [low, high] 32-bit halves.
  function fnv1a64(bytes) {
    var a0 = 0x2325, a1 = 0x8422, a2 = 0x9ce4, a3 = 0xcbf2;
    for (var i = 0; i < bytes.length; ++i) {
      a0 ^= bytes[i];
      var t0 = a0 * 0x1b3, t1 = a1 * 0x1b3, t2 = a2 * 0x1b3 + ((a0 & 0xff) << 8);
      var t3 = a3 * 0x1b3 + ((a0 >>> 8) | ((a1 & 0xff) << 8));
      t1 += t0 >>> 16;
      t2 += t1 >>> 16;
      t3 += t2 >>> 16;
      a0 = t0 & 0xffff;
      a1 = t1 & 0xffff;
      a2 = t2 & 0xffff;
      a3 = t3 & 0xffff;
    }
    return [(a1 * 0x10000 + a0) >>> 0, (a3 * 0x10000 + a2) >>> 0];
  }

  // The body of a response, read as it comes, each part restarting the clock.
  function body(response, restart) {
    if (!response.body || !response.body.getReader) {
      return response.arrayBuffer().then(function (b) { return new Uint8Array(b); });
    }
    var reader = response.body.getReader();
    var parts = [];
    var length = 0;
    function next() {
      return reader.read().then(function (step) {
        if (step.done) {
          var bytes = new Uint8Array(length);
          for (var i = 0, at = 0; i < parts.length; at += parts[i].length, ++i) bytes.set(parts[i], at);
          return bytes;
        }
        restart();
        parts.push(step.value);
        length += step.value.length;
        return next();
      });
    }
    return next();
  }

  function fetchWhole() {
    var abort = typeof AbortController === 'function' ? new AbortController() : null;
    var timer = null;
    var stalled = false;
    function restart() {
      clearTimeout(timer);
      timer = setTimeout(function () {
        stalled = true;
        if (abort) abort.abort();
      }, STALL_MS);
    }
    restart();
    return get(Module.picturesUrl || NAME, abort ? { signal: abort.signal } : {}).then(function (r) {
      if (!r.ok) throw new Error('the server answered ' + r.status);
      return body(r, restart);
    }).then(function (bytes) {
      clearTimeout(timer);
      if (bytes.length === 0 || bytes.length % PICTURE_BYTES !== 0) {
        throw new Error('it came as ' + bytes.length + ' bytes, not a whole number of pictures of ' +
                        PICTURE_BYTES + ' bytes');
      }
      if (promised) {
        var sum = fnv1a64(bytes);
        if (bytes.length !== promised.size || sum[0] !== promised.sum[0] || sum[1] !== promised.sum[1]) {
          throw new Error('it is not the set this page was built with');
        }
      }
      return bytes;
    }, function (err) {
      clearTimeout(timer);
      throw stalled ? new Error('nothing came for ' + STALL_MS / 1000 + ' seconds') : err;
    });
  }

  function remove() {
    try { FS.unlink(path); } catch (e) {}
    have = 0;
  }

  // The whole file, fetched once.
  function start() {
    if (!whole) {
      whole = fetchWhole().then(function (bytes) {
        FS.writeFile(path, bytes);
        have = bytes.length;
      }, function (err) {
        remove();
        Module.printErr('tarvolk: the pictures did not arrive whole (' + (err && err.message || err) +
                        '); loading the page again tries again');
      }).then(function () { settled = true; });
    }
    return whole;
  }

  return {
    // The game's file is to be made at path: the head first, or the whole
    // file when there is no head. Resolves once the game may start.
    prepare: function (where) {
      path = where;
      return head.then(function (bytes) {
        // A replay to watch checks the whole set before it starts, and
        // nothing may wait then: its title need not come early.
        if (!bytes || Module.replayToWatch) return start();
        FS.writeFile(path, bytes);
        have = bytes.length;
      });
    },

    // The first picture shows: the rest may come now without holding it up.
    titleShown: function () {
      if (path) start();
    },

    // The whole file's promised checksum while it is still to come, or null.
    promisedChecksum: function (name) {
      return !this.isThere(name, -1) && promised ? promised.sum : null;
    },

    // Whether the first `bytes` of the file `name` (all for bytes < 0) are
    // there, or never will be: nothing to wait for.
    isThere: function (name, bytes) {
      return !path || (name !== NAME && name !== path) || settled || (bytes >= 0 && bytes <= have);
    },

    // Resolves once the first `bytes` of the file `name` are there (all of it
    // for bytes < 0), or cannot come.
    awaitFile: function (name, bytes) {
      if (this.isThere(name, bytes)) return Promise.resolve();
      if (Module.onLoading) Module.onLoading(true);
      return start().then(function () {
        if (Module.onLoading) Module.onLoading(false);
      });
    },
  };
})();

// The game's waits in the browser half, and what ends them: a key, the
// page's pause or break, the tab hidden or back. Together because each event
// wakes the wait in progress.

(function (host) {
  'use strict';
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
    if (!away) host.refreshTable();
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

  host.graphics = function (open) {
    if (Module.onGraphics) Module.onGraphics(open);
    // A page opened in a hidden tab pauses from the first picture on.
    if (open) updateAway();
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
})(Module.tarvolkHost);

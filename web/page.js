// The page around the game: the screen's size, the keys, the title and the
// console of the text mode and the farewell; bar.js adds the buttons that act
// on the game and its files, touch.js what a phone needs. The game and its
// backend are tarvolk.js (platform/web/host.js is the part that talks to this
// page).
'use strict';

(function () {
  var $ = function (id) { return document.getElementById(id); };
  var canvas = $('canvas');
  var screenBox = $('screen');
  var stage = $('stage');
  var consoleText = $('console');
  var message = $('message');
  var nameField = $('name-field');

  function say(text) {
    message.textContent = text;
    message.title = text;
  }

  // Settings kept in the browser; a browser that keeps nothing plays with
  // the defaults.
  function setting(name, fallback) {
    try {
      var v = localStorage.getItem('tarvolk.' + name);
      return v === null ? fallback : v;
    } catch (e) {
      return fallback;
    }
  }
  function keep(name, value) {
    try { localStorage.setItem('tarvolk.' + name, String(value)); } catch (e) {}
  }

  // --- The screen at 4:3, as large as fits -------------------------------------

  var integer = setting('integer', '0') === '1';

  // Even pixels: each of the game's pixels k device pixels wide and the
  // whole number nearest 1.2 k tall, the largest k that fits.
  function evenSize(w, h) {
    var ratio = window.devicePixelRatio || 1;
    var best = null;
    for (var k = 1; 320 * k <= w * ratio; ++k) {
      var tall = Math.max(1, Math.round(1.2 * k));
      if (200 * tall > h * ratio) break;
      best = { width: 320 * k / ratio, height: 200 * tall / ratio };
    }
    return best;
  }

  function fit() {
    // Fractions count: a rounded-up height would push the screen past the stage.
    var room = stage.getBoundingClientRect();
    var w = Math.floor(room.width);
    var h = Math.floor(room.height);
    var size = integer ? evenSize(w, h) : null;
    if (!size) {
      var width = Math.min(w, Math.floor(h * 4 / 3));
      size = { width: width, height: Math.floor(width * 3 / 4) };
    }
    screenBox.style.width = Math.max(size.width, 0) + 'px';
    screenBox.style.height = Math.max(size.height, 0) + 'px';
  }
  if (window.ResizeObserver) new ResizeObserver(fit).observe(stage);
  window.addEventListener('resize', fit);
  document.addEventListener('fullscreenchange', fit);
  fit();

  function toggleFullscreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen();
    } else {
      // On a touch screen the keys come along; otherwise the picture alone.
      var whole = window.tarvolkPage.touchUsed ? document.documentElement : stage;
      if (whole.requestFullscreen) {
        whole.requestFullscreen().catch(function (e) { say('No full screen here: ' + e.message); });
      }
    }
  }

  // --- The game ------------------------------------------------------------------

  function seedArguments() {
    var seed = new URLSearchParams(location.search).get('seed');
    if (seed === null) return [];
    if (/^\d{1,10}$/.test(seed) && Number(seed) <= 4294967295) return ['--seed', seed];
    say('?seed= wants a number from 0 to 4294967295; the clock seeds this game.');
    return [];
  }

  function show(text) {
    consoleText.textContent += text + '\n';
  }

  var host = function () { return Module.tarvolkHost; };
  var ready = function () { return window.Module && Module.tarvolkHost && Module.tarvolkHost.running; };

  // The start is over (offline.js waits for it).
  function loaded() {
    $('loading').hidden = true;
    if (document.body.dataset.started) return;
    document.body.dataset.started = '1';
    document.dispatchEvent(new Event('tarvolk-started'));
  }

  // The title tells the level being played, or that the game is paused.
  var levelStatus = '';
  var paused = false;
  function showTitle() {
    document.title = paused ? 'Tarvolk - paused' : levelStatus ? 'Tarvolk: ' + levelStatus : 'Tarvolk';
  }

  window.Module = {
    canvas: canvas,
    arguments: seedArguments(),
    print: show,
    printErr: function (text) {
      show(text);
      say(text);
    },
    onGraphics: function (open) {
      $('text').hidden = open;
      if (open) consoleText.textContent = '';
      else loaded();
    },
    onFirstPicture: loaded,
    // The game waits for the rest of its pictures.
    onLoading: function (on) { $('loading').hidden = !on; },
    onPaused: function (on) {
      $('paused').hidden = !on;
      $('pause').setAttribute('aria-pressed', String(on));
      paused = on;
      showTitle();
    },
    onStatus: function (text) {
      levelStatus = text;
      showTitle();
    },
    onFullscreen: toggleFullscreen,
    // The message line tells it; the screen stays the game's.
    onNotice: say,
    onTextEntry: function (on) { window.tarvolkPage.askName(on); },
    keyForGame: keyForGame,
    onEnded: function (status) {
      loaded();
      window.tarvolkPage.askName(false);
      $('paused').hidden = true;
      $('text').hidden = false;
      if (!consoleText.textContent) show(status === 0 ? 'Break: the game ends.' : 'The game ends.');
      $('again').hidden = false;
      $('again').focus();
      paused = false;
      levelStatus = '';
      showTitle();
      document.body.dataset.ended = String(status);
    },
  };

  $('again').addEventListener('click', function () { location.reload(); });

  // --- Keys: the game's while no control of the page has them -------------------

  var CONTROLS = 'button, input, select, textarea, a[href], label, dialog, summary';

  function keyForGame(e) {
    if ($('confirm-break').open) return false;
    var target = e.target;
    if (target && target.closest && target.closest(CONTROLS)) return false;
    var plain = !e.ctrlKey && !e.altKey && !e.metaKey;
    // Tab moves through the page's controls, as everywhere.
    if (e.code === 'Tab' && plain) return false;
    if (e.code === 'F12' && plain && !e.shiftKey) {
      e.preventDefault();
      if (!e.repeat) takeScreenshot();
      return false;
    }
    return true;
  }

  // A button clicked with the pointer gives the keys back to the game; one
  // used from the keyboard keeps the focus, so Tab goes on from there.
  document.querySelectorAll('#bar button, #touch button').forEach(function (b) {
    b.addEventListener('click', function (e) {
      if (e.detail > 0) canvas.focus({ preventScroll: true });
    });
  });
  canvas.focus({ preventScroll: true });

  $('fullscreen').addEventListener('click', toggleFullscreen);

  // --- Screenshots, numbered on from the last one this browser saved ----------------

  function takeScreenshot() {
    if (!window.Module || !Module.tarvolkHost) return;
    Module.tarvolkHost.screenshot().then(function (blob) {
      if (!blob) return;
      var shots = (parseInt(setting('shots', '0'), 10) || 0) + 1;
      keep('shots', shots);
      var a = document.createElement('a');
      a.href = URL.createObjectURL(blob);
      a.download = 'tarvolk-' + String(shots).padStart(4, '0') + '.png';
      a.click();
      say('Screenshot saved as ' + a.download + '.');
      setTimeout(function () { URL.revokeObjectURL(a.href); }, 10000);
    });
  }
  $('screenshot').addEventListener('click', takeScreenshot);

  $('integer').checked = integer;
  $('integer').addEventListener('change', function () {
    integer = $('integer').checked;
    keep('integer', integer ? 1 : 0);
    fit();
  });

  // What bar.js, touch.js (the phone's part of the page) and pad.js take from here.
  window.tarvolkPage = {
    CONTROLS: CONTROLS,
    canvas: canvas,
    screenBox: screenBox,
    fit: fit,
    ready: ready,
    host: host,
    isPaused: function () { return paused; },
    touchUsed: window.matchMedia && window.matchMedia('(pointer: coarse)').matches,
    say: say,
    setting: setting,
    keep: keep,
    askName: function () {},
  };
})();

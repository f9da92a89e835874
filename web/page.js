// The page around the game: the screen's size, the buttons, touch controls,
// the console of the text mode and the farewell. The game and its backend are
// tarvolk.js (platform/web/host.js is the part that talks to this page).
'use strict';

(function () {
  var $ = function (id) { return document.getElementById(id); };
  var canvas = $('canvas');
  var screenBox = $('screen');
  var stage = $('stage');
  var consoleText = $('console');
  var message = $('message');

  function say(text) { message.textContent = text; }

  // --- The screen at 4:3, as large as fits -------------------------------------

  function fit() {
    var w = stage.clientWidth;
    var h = stage.clientHeight;
    var width = Math.min(w, Math.floor(h * 4 / 3));
    var height = Math.floor(width * 3 / 4);
    screenBox.style.width = Math.max(width, 0) + 'px';
    screenBox.style.height = Math.max(height, 0) + 'px';
  }
  if (window.ResizeObserver) new ResizeObserver(fit).observe(stage);
  window.addEventListener('resize', fit);
  document.addEventListener('fullscreenchange', fit);
  fit();

  function toggleFullscreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen();
    } else if (stage.requestFullscreen) {
      stage.requestFullscreen().catch(function (e) { say('No full screen here: ' + e.message); });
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
    },
    onPaused: function (on) {
      $('paused').hidden = !on;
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
    onEnded: function (status) {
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
    onRuntimeInitialized: function () {
      $('default-pictures').hidden = !host().ownPictures();
    },
  };

  $('again').addEventListener('click', function () { location.reload(); });

  // --- Buttons ---------------------------------------------------------------------

  // A button keeps no focus: Space and Enter are the game's.
  document.querySelectorAll('button').forEach(function (b) {
    b.addEventListener('click', function () { b.blur(); });
  });

  $('fullscreen').addEventListener('click', toggleFullscreen);
  $('break').addEventListener('click', function () { host().requestBreak(); });

  var shots = 0;
  $('screenshot').addEventListener('click', function () {
    if (!window.Module || !Module.tarvolkHost) return;
    Module.tarvolkHost.screenshot().then(function (blob) {
      if (!blob) return;
      var a = document.createElement('a');
      a.href = URL.createObjectURL(blob);
      a.download = 'tarvolk-' + String(++shots).padStart(4, '0') + '.png';
      a.click();
      setTimeout(function () { URL.revokeObjectURL(a.href); }, 10000);
    });
  });

  function keepPictures(bytes, name) {
    return host().keepPictures(bytes).then(function (why) {
      if (why) {
        say('Cannot use ' + name + ': ' + why + '. The pictures in use stay; the high scores are kept.');
        return;
      }
      say(bytes ? 'Your pictures are kept in this browser; starting again.' : 'Back to the default pictures; starting again.');
      setTimeout(function () { location.reload(); }, 300);
    });
  }

  $('pictures').addEventListener('change', function (e) {
    var file = e.target.files && e.target.files[0];
    e.target.value = '';
    e.target.blur();
    if (!file) return;
    // Checked before it is read whole: a huge file is refused at once.
    if (file.size > 1000 * 64768) {
      say('Cannot use ' + file.name + ': it is far too large for a pictures file. The high scores are kept.');
      return;
    }
    file.arrayBuffer().then(function (buffer) {
      return keepPictures(new Uint8Array(buffer), file.name);
    });
  });
  $('default-pictures').addEventListener('click', function () {
    keepPictures(null, 'the default pictures');
  });

  // --- Touch: swipes steer, taps for Space, Enter and Esc ---------------------------

  var KEY_NAMES = { Space: ' ', Enter: 'Enter', Escape: 'Escape',
                    ArrowUp: 'ArrowUp', ArrowDown: 'ArrowDown', ArrowLeft: 'ArrowLeft', ArrowRight: 'ArrowRight' };
  function press(code) {
    host().key({ code: code, key: KEY_NAMES[code] });
  }

  function showTouch() { $('touch').hidden = false; fit(); }
  if (window.matchMedia && window.matchMedia('(pointer: coarse)').matches) showTouch();

  var start = null;
  screenBox.addEventListener('touchstart', function (e) {
    showTouch();
    var t = e.changedTouches[0];
    start = { x: t.clientX, y: t.clientY };
    e.preventDefault();
  }, { passive: false });
  screenBox.addEventListener('touchend', function (e) {
    if (!start) return;
    var t = e.changedTouches[0];
    var dx = t.clientX - start.x;
    var dy = t.clientY - start.y;
    start = null;
    e.preventDefault();
    var far = Math.max(24, screenBox.clientWidth / 30);
    if (Math.abs(dx) < far && Math.abs(dy) < far) {
      if (!$('again').hidden) location.reload();
      else press('Space');
      return;
    }
    if (Math.abs(dx) > Math.abs(dy)) press(dx > 0 ? 'ArrowRight' : 'ArrowLeft');
    else press(dy > 0 ? 'ArrowDown' : 'ArrowUp');
  }, { passive: false });
  document.querySelectorAll('#touch button').forEach(function (b) {
    b.addEventListener('click', function () { press(b.dataset.key); });
  });
})();

// The buttons of the page's bar that act on the game or its files: the break,
// which asks first, the player's own pictures and the sound. Apart from
// page.js, as nothing there uses them. page.js runs first and shares what
// this needs as window.tarvolkPage; this adds keepPictures and takeFiles to
// it for pack.js.
'use strict';

(function () {
  var $ = function (id) { return document.getElementById(id); };
  var page = window.tarvolkPage;
  var canvas = page.canvas;
  var host = page.host;
  var ready = page.ready;
  var say = page.say;
  var setting = page.setting;
  var keep = page.keep;

  // --- Break asks first ------------------------------------------------------------

  var confirmBox = $('confirm-break');
  var heldForQuestion = false;
  $('break').addEventListener('click', function () {
    if (!ready() || host().ended) return;
    heldForQuestion = host().hold(true);
    confirmBox.showModal();
  });
  confirmBox.addEventListener('close', function () {
    if (heldForQuestion) host().hold(false);
    heldForQuestion = false;
    if (confirmBox.returnValue === 'yes') {
      say('Break: a beep of a second, then the game ends.');
      host().requestBreak();
    }
    confirmBox.returnValue = '';
    canvas.focus({ preventScroll: true });
  });

  // --- Own pictures ----------------------------------------------------------------

  // Resolves to whether the pictures were kept (the page then starts again).
  function keepPictures(bytes, name) {
    return host().keepPictures(bytes).then(function (why) {
      if (why) {
        say('Cannot use ' + name + ': ' + why + '. The pictures in use stay; the high scores are kept.');
        return false;
      }
      say(bytes ? 'Your pictures are kept in this browser; starting again.' : 'Back to the default pictures; starting again.');
      setTimeout(function () { location.reload(); }, 300);
      return true;
    });
  }

  // A pictures file, or images to pack into one (pack.js).
  function takeFiles(files) {
    if (!files.length || (window.tarvolkPack && window.tarvolkPack.take(files))) return;
    var file = files[0];
    if (files.length > 1) {
      say('Choose one pictures file at a time, or images. The pictures in use stay.');
      return;
    }
    // Checked before it is read whole: a huge file is refused at once.
    if (file.size > 1000 * 64768) {
      say('Cannot use ' + file.name + ': it is far too large for a pictures file. The high scores are kept.');
      return;
    }
    file.arrayBuffer().then(function (buffer) {
      return keepPictures(new Uint8Array(buffer), file.name);
    });
  }

  $('pictures').addEventListener('change', function (e) {
    var files = Array.prototype.slice.call(e.target.files || []);
    e.target.value = '';
    takeFiles(files);
  });
  $('default-pictures').addEventListener('click', function () {
    keepPictures(null, 'the default pictures');
  });

  // --- Sound ---------------------------------------------------------------------------

  var muted = setting('muted', '0') === '1';
  var volume = Math.min(100, Math.max(0, parseInt(setting('volume', '100'), 10) || 0));
  function applySound() {
    $('mute').setAttribute('aria-pressed', String(muted));
    $('mute').textContent = muted ? 'Sound off' : 'Mute';
    $('volume').value = String(volume);
    if (window.Module && Module.tarvolkHost) host().setVolume(muted ? 0 : volume / 100);
  }
  $('mute').addEventListener('click', function () {
    muted = !muted;
    keep('muted', muted ? 1 : 0);
    applySound();
  });
  $('volume').addEventListener('input', function () {
    volume = Number($('volume').value);
    keep('volume', volume);
    applySound();
  });
  applySound();

  window.Module.onRuntimeInitialized = function () {
    $('default-pictures').hidden = !host().ownPictures();
    host().setVolume(muted ? 0 : volume / 100);
  };

  page.keepPictures = keepPictures;
  page.takeFiles = takeFiles;
})();

// The page on a touch screen: swipes anywhere in the play area steer, a tap
// stops, buttons for the keys, and a field for the phone's own keyboard when
// the high-score table asks for a name. page.js runs first and shares what
// this needs as window.tarvolkPage.
'use strict';

(function () {
  var $ = function (id) { return document.getElementById(id); };
  var page = window.tarvolkPage;
  var canvas = page.canvas;
  var nameField = $('name-field');
  // --- The name for the table, typed on a phone's own keyboard -----------------------

  var KEY_NAMES = { Space: ' ', Enter: 'Enter', Escape: 'Escape', Backspace: 'Backspace', Pause: 'Pause',
                    ArrowUp: 'ArrowUp', ArrowDown: 'ArrowDown', ArrowLeft: 'ArrowLeft', ArrowRight: 'ArrowRight' };
  function press(code) {
    if (page.ready()) page.host().key({ code: code, key: KEY_NAMES[code] });
  }
  // A typed character as the key a US keyboard would make it with.
  function type(ch) {
    var code = /^[a-z]$/i.test(ch) ? 'Key' + ch.toUpperCase() : /^\d$/.test(ch) ? 'Digit' + ch : ch === ' ' ? 'Space' : '';
    if (page.ready()) page.host().key({ code: code, key: ch, shiftKey: /^[A-Z]$/.test(ch) });
  }

  var typed = '';
  page.askName = function (on) {
    var form = $('name');
    if (!on || !page.touchUsed) {
      if (!form.hidden && document.activeElement === nameField) canvas.focus({ preventScroll: true });
      form.hidden = true;
      return;
    }
    typed = '';
    nameField.value = '';
    form.hidden = false;
    nameField.focus({ preventScroll: true });
  };
  // What the field holds now against what the game has: Backspaces for what
  // went, the characters that came.
  nameField.addEventListener('input', function () {
    var now = nameField.value.replace(/[^\x20-\x7e]/g, '');
    var same = 0;
    while (same < typed.length && same < now.length && typed[same] === now[same]) ++same;
    for (var i = typed.length; i > same; --i) press('Backspace');
    for (var j = same; j < now.length; ++j) type(now[j]);
    typed = now;
    if (nameField.value !== now) nameField.value = now;
  });
  nameField.addEventListener('keydown', function (e) {
    if (e.key === 'Enter' || e.key === 'Escape') {
      e.preventDefault();
      press(e.key === 'Enter' ? 'Enter' : 'Escape');
    } else if (e.key === 'Backspace' && nameField.value === '') {
      press('Backspace');
    }
  });
  $('name').addEventListener('submit', function (e) {
    e.preventDefault();
  });

  // --- Touch: swipes anywhere in the play area steer, a tap stops -------------------

  function showTouch() {
    page.touchUsed = true;
    document.body.classList.add('touch');
    $('touch').hidden = false;
    page.fit();
  }
  if (page.touchUsed) showTouch();

  var start = null;
  document.addEventListener('touchstart', function (e) {
    if (e.target.closest(page.CONTROLS + ', #name, #bar')) return;
    showTouch();
    var t = e.changedTouches[0];
    start = { x: t.clientX, y: t.clientY };
    e.preventDefault();
  }, { passive: false });
  document.addEventListener('touchmove', function (e) {
    if (start) e.preventDefault();
  }, { passive: false });
  document.addEventListener('touchend', function (e) {
    if (!start) return;
    var t = e.changedTouches[0];
    var dx = t.clientX - start.x;
    var dy = t.clientY - start.y;
    start = null;
    e.preventDefault();
    var far = Math.max(24, page.screenBox.clientWidth / 30);
    if (Math.abs(dx) < far && Math.abs(dy) < far) {
      if (!$('again').hidden) location.reload();
      else press('Space');
      return;
    }
    if (Math.abs(dx) > Math.abs(dy)) press(dx > 0 ? 'ArrowRight' : 'ArrowLeft');
    else press(dy > 0 ? 'ArrowDown' : 'ArrowUp');
  }, { passive: false });
  // The pause button ends a pause too, with a key the game drops.
  document.querySelectorAll('#touch button').forEach(function (b) {
    b.addEventListener('click', function () {
      press(b.dataset.key === 'Pause' && page.isPaused() ? 'Space' : b.dataset.key);
    });
  });
})();

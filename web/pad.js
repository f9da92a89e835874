// Gamepads through the browser's Gamepad API, as the keys the game knows:
// the d-pad and the left stick are the arrows, the south button Space, start
// Enter, back Esc, as on the desktop. Only once the player ticks Gamepad
// (kept in the browser): while a page listens for pads, the browser looks
// for them hundreds of times a second, which costs more than the whole
// page waiting for a key. Pads are read once a frame only while one is
// connected. page.js runs first and shares what this needs as
// window.tarvolkPage.
'use strict';

(function () {
  var box = document.getElementById('gamepad');
  if (!navigator.getGamepads) {
    box.parentNode.hidden = true;
    return;
  }
  var page = window.tarvolkPage;

  // Buttons of the standard mapping and the keys they give.
  var BUTTONS = { 0: 'Space', 9: 'Enter', 8: 'Escape', 12: 'ArrowUp', 13: 'ArrowDown', 14: 'ArrowLeft', 15: 'ArrowRight' };
  var KEY_NAMES = { Space: ' ', Enter: 'Enter', Escape: 'Escape',
                    ArrowUp: 'ArrowUp', ArrowDown: 'ArrowDown', ArrowLeft: 'ArrowLeft', ArrowRight: 'ArrowRight' };
  // The stick says a direction once pushed half its travel, and keeps saying
  // it until let back under a quarter: no chatter at the edge.
  var PUSHED = 0.5, LET_GO = 0.25;

  // By the pad's index: the buttons held at the last look and the arrow the
  // stick last said.
  var pads = {};
  var frame = 0;

  // The game's keys only: while the page asks about Break, its keys are the page's.
  function press(code) {
    if (!page.ready() || document.getElementById('confirm-break').open) return;
    page.host().key({ code: code, key: KEY_NAMES[code] });
  }

  // The arrow the stick says: the axis pushed furthest, once past PUSHED.
  function stickArrow(x, y, was) {
    var ax = Math.abs(x), ay = Math.abs(y), most = Math.max(ax, ay);
    if (most >= PUSHED) return ax >= ay ? (x > 0 ? 'ArrowRight' : 'ArrowLeft') : (y > 0 ? 'ArrowDown' : 'ArrowUp');
    return most >= LET_GO ? was : '';
  }

  // A button gives its key when it goes down; held, it gives nothing more,
  // as a held key steers on until the next.
  function look(pad, state) {
    for (var b in BUTTONS) {
      var button = pad.buttons[b];
      var down = !!button && button.pressed;
      if (down && !state.held[b]) press(BUTTONS[b]);
      state.held[b] = down;
    }
    var arrow = stickArrow(pad.axes[0] || 0, pad.axes[1] || 0, state.stick);
    if (arrow && arrow !== state.stick) press(arrow);
    state.stick = arrow;
  }

  function poll() {
    frame = 0;
    var any = false;
    var all = navigator.getGamepads();
    for (var i = 0; i < all.length; ++i) {
      var pad = all[i];
      if (pad && pad.connected && pads[pad.index]) look(pad, pads[pad.index]);
    }
    for (var index in pads) any = true;
    if (any) frame = requestAnimationFrame(poll);
  }

  function connected(e) {
    // Only a pad whose buttons sit where the standard mapping says.
    if (e.gamepad.mapping !== 'standard') return;
    pads[e.gamepad.index] = { held: {}, stick: '' };
    if (!frame) frame = requestAnimationFrame(poll);
  }
  function disconnected(e) {
    delete pads[e.gamepad.index];
  }

  // The browser looks for pads while the page listens, and stops when it no
  // longer does.
  function listen(on) {
    var change = on ? window.addEventListener : window.removeEventListener;
    change.call(window, 'gamepadconnected', connected);
    change.call(window, 'gamepaddisconnected', disconnected);
    if (on) return;
    pads = {};
    if (frame) cancelAnimationFrame(frame);
    frame = 0;
  }

  var wanted = false;
  try { wanted = localStorage.getItem('tarvolk.gamepad') === '1'; } catch (e) {}
  box.checked = wanted;
  if (wanted) listen(true);
  // Ticked with the pointer, the keys go back to the game, as after a button.
  box.addEventListener('click', function (e) {
    if (e.detail > 0) page.canvas.focus({ preventScroll: true });
  });
  box.addEventListener('change', function () {
    listen(box.checked);
    try { localStorage.setItem('tarvolk.gamepad', box.checked ? '1' : '0'); } catch (e) {}
  });
})();

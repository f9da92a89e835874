// The page's replays: the list of the last games this browser recorded (to
// download or watch), a replay opened from a file or named by ?replay=URL on
// this site, and the controls while one is watched. The recording and the
// keeping are platform/web/replay_host.js's (Module.tarvolkReplays).
'use strict';

(function () {
  var $ = function (id) { return document.getElementById(id); };
  var page = window.tarvolkPage;
  var params = new URLSearchParams(location.search);
  var replays = function () { return Module.tarvolkReplays; };

  function say(text) {
    $('message').textContent = text;
    $('message').title = text;
  }

  // The page itself, without what asked for a replay.
  function playUrl() {
    var url = new URL(location.href);
    url.searchParams.delete('watch');
    url.searchParams.delete('replay');
    return url.href;
  }
  function watchUrl(id) {
    var url = new URL(playUrl());
    url.searchParams.set('watch', String(id));
    return url.href;
  }

  function dateOf(id) {
    var d = new Date(id);
    var two = function (n) { return String(n).padStart(2, '0'); };
    return d.getFullYear() + '-' + two(d.getMonth() + 1) + '-' + two(d.getDate()) + ' ' +
           two(d.getHours()) + ':' + two(d.getMinutes());
  }
  function fileNameOf(id) {
    return 'tarvolk-' + dateOf(id).replace(/[-: ]/g, '') + '.tvr';
  }

  // --- What this load watches, if anything ---------------------------------------------

  // A replay on this site only: one from elsewhere could be made to look like
  // this page's own.
  function fetchReplay(address) {
    var url;
    try {
      url = new URL(address, location.href);
    } catch (e) {
      return Promise.resolve({ refused: '?replay= names no address (' + address + '); a new game starts instead.' });
    }
    if (url.origin !== location.origin) {
      return Promise.resolve({
        refused: '?replay= plays replays of this site only, not of ' + url.origin + '; a new game starts instead.',
      });
    }
    var name = decodeURIComponent(url.pathname.split('/').pop() || 'replay.tvr');
    return fetch(url.href, { credentials: 'same-origin' }).then(function (r) {
      if (!r.ok) return { refused: 'the replay ' + name + ' could not be fetched (' + r.status + '); a new game starts instead.' };
      return r.arrayBuffer().then(function (buffer) {
        if (buffer.byteLength > replays().MAX_BYTES) return { refused: name + ' is far too large for a replay; a new game starts instead.' };
        return { bytes: new Uint8Array(buffer), name: name };
      });
    }, function (err) {
      return { refused: 'the replay ' + name + ' could not be fetched (' + err.message + '); a new game starts instead.' };
    });
  }

  function keptReplay(which) {
    if (which === 'opened') {
      return replays().opened().then(function (opened) {
        return opened || { refused: 'the replay opened is no longer here; a new game starts instead.' };
      });
    }
    var id = Number(which);
    return replays().bytes(id).then(function (bytes) {
      return bytes ? { bytes: bytes, name: fileNameOf(id) }
                   : { refused: 'that replay is no longer kept; a new game starts instead.' };
    });
  }

  var watchAsked = params.get('watch');
  var replayAsked = params.get('replay');
  var watching = false;
  if (watchAsked !== null || replayAsked !== null) {
    Module.replayToWatch = function () {
      var found = watchAsked !== null ? keptReplay(watchAsked) : fetchReplay(replayAsked);
      return found.then(function (w) {
        if (w && w.bytes) startWatching(w.name);
        return w;
      });
    };
  }

  // --- Watching --------------------------------------------------------------------------

  var REFUSED = 65;
  var title = 'replay';
  function showReplayTitle() {
    // The bar's buttons tell the keys; the window's title words stay in the tab's.
    $('replay-state').textContent = 'Replay of ' + watchedName + ': ' + title.replace(/^replay /, '').split(' - ')[0];
    document.title = 'Tarvolk: ' + title;
    $('replay-pause').setAttribute('aria-pressed', String(/^replay paused/.test(title)));
    $('replay-pause').textContent = /^replay paused/.test(title) ? 'Play' : 'Pause';
  }

  var watchedName = '';
  function startWatching(name) {
    watching = true;
    watchedName = name;
    document.body.classList.add('watching');
    $('replay-bar').hidden = false;
    showReplayTitle();
    page.fit();
    // The page's own title follows the game; the replay's wins.
    var onStatus = Module.onStatus, onPaused = Module.onPaused, onEnded = Module.onEnded;
    Module.onStatus = function (text) { onStatus(text); showReplayTitle(); };
    Module.onPaused = function (on) { onPaused(on); if (!on) showReplayTitle(); };
    Module.onReplayTitle = function (text) {
      title = text;
      showReplayTitle();
    };
    Module.onEnded = function (status) {
      onEnded(status);
      $('replay-bar').querySelectorAll('[data-code]').forEach(function (b) { b.hidden = true; });
      // The recorded game's own end is the replay's; 65 is a replay refused
      // or no longer matching the game, as natively.
      var refused = status === REFUSED;
      $('replay-state').textContent = 'The replay of ' + watchedName + (refused ? ' could not be played.' : ' is over.');
      document.title = 'Tarvolk: replay over';
      // The page offers a game of one's own.
      $('again').textContent = 'Play';
      $('replay-again').hidden = refused;
      $('again').focus();
    };
  }

  // The viewer's keys, as the window takes them, from buttons for touch.
  $('replay-bar').querySelectorAll('[data-code]').forEach(function (b) {
    b.addEventListener('click', function (e) {
      if (page.ready()) page.host().key({ code: b.dataset.code, key: b.dataset.key });
      if (e.detail > 0) page.canvas.focus({ preventScroll: true });
    });
  });
  function leave() { location.href = playUrl(); }
  $('replay-leave').addEventListener('click', leave);
  // Once watched, "Play" starts a game of one's own rather than the replay again.
  $('again').addEventListener('click', function (e) {
    if (!watching) return;
    e.stopImmediatePropagation();
    leave();
  }, true);
  $('replay-again').addEventListener('click', function () { location.reload(); });

  // --- The list of kept replays ----------------------------------------------------------

  var dialog = $('replays');
  var list = $('replays-list');

  function item(r) {
    var li = document.createElement('li');
    var text = document.createElement('span');
    text.textContent = dateOf(r.id) + ': ' + (r.level ? 'level ' + r.level + ', score ' + r.score : 'no level played') +
                       (r.playing ? ' (this game)' : '');
    var download = document.createElement('button');
    download.type = 'button';
    download.textContent = 'Download';
    download.addEventListener('click', function () { downloadReplay(r.id); });
    var watch = document.createElement('button');
    watch.type = 'button';
    watch.textContent = 'Watch';
    watch.addEventListener('click', function () { leaveFor(watchUrl(r.id)); });
    li.append(text, download, watch);
    return li;
  }

  function showList() {
    if (!page.ready()) return Promise.resolve();
    // What was played so far is in the list too.
    return replays().keep().then(function () { return replays().list(); }).then(function (all) {
      list.replaceChildren.apply(list, all.map(item));
      if (!all.length) list.textContent = 'No game recorded yet.';
    }, function (err) {
      list.textContent = 'This browser keeps no replays for this page (' + err + ').';
    });
  }

  function downloadReplay(id) {
    replays().bytes(id).then(function (bytes) {
      if (!bytes) return say('That replay is no longer kept.');
      var a = document.createElement('a');
      a.href = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
      a.download = fileNameOf(id);
      a.click();
      say('Replay saved as ' + a.download + '.');
      setTimeout(function () { URL.revokeObjectURL(a.href); }, 10000);
    });
  }

  // Leaves this game (kept first) for a replay; a level in play asks first.
  function leaveFor(url) {
    var inLevel = /^Tarvolk: level /.test(document.title);
    if (inLevel && !window.confirm('Leave this game to watch the replay? It is kept with the others.')) return;
    replays().keep().then(function () { location.href = url; });
  }

  // The list's button sits in the key line, or among the page's buttons where
  // the key line is not shown (a phone on its side).
  var side = window.matchMedia('(orientation: landscape) and (max-height: 540px)');
  function placeButton() {
    (side.matches ? $('buttons') : $('keys')).appendChild($('replays-button'));
  }
  side.addEventListener('change', placeButton);
  placeButton();

  var held = false;
  $('replays-button').addEventListener('click', function () {
    if (!page.ready()) return;
    held = page.host().hold(true);
    showList().then(function () { dialog.showModal(); });
  });
  dialog.addEventListener('close', function () {
    if (held) page.host().hold(false);
    held = false;
    page.canvas.focus({ preventScroll: true });
  });

  $('replay-file').addEventListener('change', function (e) {
    var file = e.target.files && e.target.files[0];
    e.target.value = '';
    if (!file) return;
    if (file.size > replays().MAX_BYTES) {
      say('Cannot open ' + file.name + ': it is far too large for a replay.');
      return;
    }
    file.arrayBuffer().then(function (buffer) {
      return replays().open(new Uint8Array(buffer), file.name);
    }).then(function () {
      leaveFor(watchUrl('opened'));
    }, function (err) {
      say('Cannot open ' + file.name + ': this browser keeps no files for this page (' + err + ').');
    });
  });

  // The page's keys stay the page's while the list is open.
  var keyForGame = Module.keyForGame;
  Module.keyForGame = function (e) { return !dialog.open && keyForGame(e); };
})();

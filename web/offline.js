// Keeps the game playable offline after this visit: registers the service
// worker (sw.js). Once the page has loaded and the game has shown its first
// picture (page.js says so), as a new worker copies the whole site.
'use strict';

(function () {
  // No service workers on an insecure address (plain http other than
  // localhost): the game still plays, online only.
  if (!('serviceWorker' in navigator)) return;
  function register() {
    navigator.serviceWorker.register('sw.js', { updateViaCache: 'none' }).catch(function (e) {
      console.warn('Tarvolk cannot be kept for offline play: ' + e.message);
    });
  }
  window.addEventListener('load', function () {
    if (document.body.dataset.started) register();
    else document.addEventListener('tarvolk-started', register, { once: true });
  });
})();

// Keeps the game playable offline after this visit: registers the service
// worker (sw.js). After the page has loaded, so as not to slow its start.
'use strict';

(function () {
  // No service workers on an insecure address (plain http other than
  // localhost): the game still plays, online only.
  if (!('serviceWorker' in navigator)) return;
  window.addEventListener('load', function () {
    navigator.serviceWorker.register('sw.js', { updateViaCache: 'none' }).catch(function (e) {
      console.warn('Tarvolk cannot be kept for offline play: ' + e.message);
    });
  });
})();

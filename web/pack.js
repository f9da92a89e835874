// A player's own images, chosen or dropped on the page, packed into a
// pictures file as `tarvolk-pics pack --screens default` does (the same C++
// packer, tarvolk-pack.wasm, loaded only now), then kept and played. The work
// is spread over a few workers (pack-worker.js): each image is decoded and
// prepared on its own; a picture's role colours are chosen in file order,
// as they depend on the covers of the pictures just before it.
'use strict';

(function () {
  var page = window.tarvolkPage;
  var SCREENS = 3;
  var MAX_IMAGES = 1000 - SCREENS;  // the page keeps sets of up to 1000 pictures
  var NOTES = 'tarvolk.packNotes';
  var IMAGE = /\.(png|jpe?g|bmp)$/i;

  var compiled = null;
  function packerCode() {
    if (!compiled) {
      compiled = fetch('tarvolk-pack.wasm').then(function (r) {
        if (!r.ok) throw new Error('the packer could not be loaded (' + r.status + ')');
        return r.arrayBuffer();
      }).then(function (bytes) { return WebAssembly.compile(bytes); });
      compiled.catch(function () { compiled = null; });
    }
    return compiled;
  }

  function startWorker(module) {
    var w = new Worker('pack-worker.js');
    w.postMessage({ kind: 'start', module: module });
    w.busy = false;
    w.run = function (job, moved) {
      w.busy = true;
      return new Promise(function (resolve) {
        w.onmessage = function (e) { w.busy = false; resolve(e.data); };
        w.onerror = function (e) {
          e.preventDefault();
          w.busy = false;
          resolve({ error: 'the packer stopped (' + (e.message || 'out of memory?') + ')' });
        };
        w.postMessage(job, moved || []);
      });
    };
    return w;
  }

  // The jobs of one set over the workers: the screens and the images'
  // preparation in any order, an image's finish as soon as the pictures before
  // it are done and its worker (which holds it) is free, then the file.
  // Resolves to { bytes, warnings }.
  function schedule(files, workers, remembered, progress) {
    var total = SCREENS + files.length;
    var steps = SCREENS + 2 * files.length + 1;
    var s = {
      done: 0, pictures: [], prepared: [], warnings: [], screens: [0, 1, 2], next: SCREENS,
      toPrepare: files.map(function (f, i) { return SCREENS + i; }),
    };
    return new Promise(function (resolve, reject) {
      var failed = false;
      function answered(answer, then) {
        if (failed) return;
        if (answer.error) {
          failed = true;
          return reject(new Error(answer.error));
        }
        ++s.done;
        then(answer);
        progress(s.done, steps, 'Packing your images: ' + (s.next - SCREENS) + ' of ' + files.length + ' done');
        pump();
      }
      function pump() {
        if (failed) return;
        if (s.next < total) {
          workers.forEach(function (w) { if (!w.busy) pick(s, files, w, remembered, answered); });
        } else if (s.next === total) {
          s.next = total + 1;
          workers[0].run({ kind: 'file', pictures: s.pictures }).then(function (a) {
            answered(a, function () { resolve({ bytes: new Uint8Array(a.file), warnings: s.warnings.filter(Boolean) }); });
          });
        }
      }
      pump();
    });
  }

  // Gives the free worker w its next job, if there is one for it.
  function pick(s, files, w, remembered, answered) {
    var i = s.next, held = s.prepared[i];
    var before = s.pictures.slice(0, i).filter(Boolean).length === i;
    if (held && held.worker === w && !held.started && before) {
      held.started = true;
      var palettes = s.pictures.slice(Math.max(0, i - remembered), i).map(function (p) { return p.slice(0, 768); });
      w.run({ kind: 'finish', id: held.id, order: i, palettes: palettes }).then(function (a) {
        answered(a, function () { s.pictures[i] = a.picture; s.next = i + 1; });
      });
    } else if (s.screens.length) {
      var k = s.screens.shift();
      w.run({ kind: 'screen', screen: k }).then(function (a) {
        answered(a, function () { s.pictures[k] = a.picture; });
      });
    } else if (s.toPrepare.length) {
      var p = s.toPrepare.shift();
      var file = files[p - SCREENS];
      w.run({ kind: 'prepare', file: file, name: file.name }).then(function (a) {
        answered(a, function () {
          s.prepared[p] = { worker: w, id: a.id };
          if (a.warning) s.warnings[p] = a.warning;
        });
      });
    }
  }

  // Resolves to { bytes, warnings }, or fails with the reason; progress(done,
  // all, text) is told along the way.
  function pack(files, progress) {
    if (files.length > MAX_IMAGES) {
      return Promise.reject(new Error('these images: ' + files.length + ' are more than a pictures file holds (' +
                                      MAX_IMAGES + ' besides the game\'s own screens)'));
    }
    var workers = [];
    return packerCode().then(function (module) {
      // Each worker holds a whole decoded image at a time, some 200 MB for a
      // photo of 12 megapixels: fewer where memory is short.
      var hardware = navigator.hardwareConcurrency || 2;
      var memory = navigator.deviceMemory || 4;
      var most = memory >= 8 ? 6 : memory >= 4 ? 4 : 2;
      var count = Math.max(1, Math.min(most, hardware - 1, SCREENS + files.length));
      for (var i = 0; i < count; ++i) workers.push(startWorker(module));
      return workers[0].run({ kind: 'covers' });
    }).then(function (answer) {
      if (answer.error) throw new Error('your images: ' + answer.error);
      progress(0, 1, 'Packing your images: 0 of ' + files.length + ' done');
      return schedule(files, workers, answer.covers, progress);
    }).finally(function () {
      workers.forEach(function (w) { w.terminate(); });
    });
  }

  // --- On the page ---------------------------------------------------------------

  var bar = null;
  function showProgress(on) {
    if (!bar) {
      bar = document.createElement('progress');
      bar.id = 'pack-progress';
      bar.setAttribute('aria-label', 'Packing your images');
      document.getElementById('own').appendChild(bar);
    }
    bar.hidden = !on;
  }

  var busy = false;
  function packAndPlay(files) {
    if (busy) {
      page.say('Your images are being packed; wait for them before choosing more.');
      return;
    }
    busy = true;
    showProgress(true);
    page.say('Packing your images: loading the packer');
    pack(files, function (done, all, text) {
      bar.max = all;
      bar.value = done;
      page.say(text);
    }).then(function (packed) {
      var notes = packed.warnings.map(function (w) { return 'Warning: ' + w + '.'; }).join(' ');
      try { sessionStorage.setItem(NOTES, notes); } catch (e) {}
      if (notes) page.say(notes);
      return page.keepPictures(packed.bytes, 'your packed images').then(function (kept) {
        if (!kept) try { sessionStorage.removeItem(NOTES); } catch (e) {}
        else if (notes) page.say(notes + ' Starting again.');
      });
    }).catch(function (e) {
      page.say('Cannot use ' + e.message + '. The pictures in use stay; the high scores are kept.');
    }).finally(function () {
      busy = false;
      showProgress(false);
    });
  }

  function isImage(file) {
    return /^image\/(png|jpeg|bmp)$/.test(file.type) || IMAGE.test(file.name);
  }

  window.tarvolkPack = {
    pack: pack,
    // Whether the files are images, which are then packed; a pictures file
    // among them is refused.
    take: function (files) {
      var images = files.filter(isImage);
      if (!images.length) return false;
      if (images.length < files.length) {
        page.say('Choose images alone, or one pictures file. The pictures in use stay.');
      } else {
        packAndPlay(files);
      }
      return true;
    },
  };

  // Dropped anywhere on the page: images or a pictures file.
  document.addEventListener('dragover', function (e) {
    if (e.dataTransfer && Array.prototype.indexOf.call(e.dataTransfer.types, 'Files') >= 0) e.preventDefault();
  });
  document.addEventListener('drop', function (e) {
    if (!e.dataTransfer || !e.dataTransfer.files.length) return;
    e.preventDefault();
    page.takeFiles(Array.prototype.slice.call(e.dataTransfer.files));
  });

  // The warnings of the set just packed, told again after the page started over.
  try {
    var notes = sessionStorage.getItem(NOTES);
    sessionStorage.removeItem(NOTES);
    if (notes) page.say(notes);
  } catch (e) {}
})();

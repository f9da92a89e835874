// One of the page's packing workers (pack.js starts them): it decodes a
// player's image with the browser's own decoder and packs it with the
// pictures tool's packer compiled for the browser (tarvolk-pack.js), whose
// compiled code the page hands over. Each message is a job; the answer says
// how it went.
'use strict';

importScripts('tarvolk-pack.js');

var packer = null;
var PICTURE_BYTES = 768 + 64000;

function message() { return packer.UTF8ToString(packer._tarvolk_pack_message()); }
function picture(at) { return packer.HEAPU8.slice(at, at + PICTURE_BYTES).buffer; }

// The formats the desktop's tool takes, by their first bytes.
function known(head) {
  var png = [0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A].every(function (b, i) { return head[i] === b; });
  var jpeg = head[0] === 0xFF && head[1] === 0xD8 && head[2] === 0xFF;
  var bmp = head[0] === 0x42 && head[1] === 0x4D;
  return png || jpeg || bmp;
}

// The image's pixels, straight RGBA as the file holds them: no colour
// profile applied, no premultiplied alpha.
function decode(file) {
  if (file.size === 0) return Promise.reject(new Error('the file is empty'));
  return file.slice(0, 8).arrayBuffer().then(function (head) {
    if (!known(new Uint8Array(head))) throw new Error('not a PNG, JPEG or BMP image');
    return createImageBitmap(file, { colorSpaceConversion: 'none', premultiplyAlpha: 'none' })
      .catch(function () { throw new Error('cannot read the image (the browser cannot decode it)'); });
  });
}

function prepare(job) {
  return decode(job.file).then(function (bitmap) {
    var w = bitmap.width, h = bitmap.height;
    var at = packer.ccall('tarvolk_pack_pixels', 'number', ['number', 'number', 'string'], [w, h, job.name]);
    if (!at) {
      bitmap.close();
      return { error: message() };
    }
    return pixelsInto(bitmap, packer.HEAPU8.subarray(at, at + w * h * 4)).then(function () {
      var id = packer.ccall('tarvolk_pack_prepare', 'number', ['string'], [job.name]);
      return id < 0 ? { error: message() } : { id: id, warning: message() };
    });
  }, function (e) {
    return { error: job.name + ': ' + e.message };
  });
}

// Copies the bitmap's pixels as RGBA into place, and closes it. A video frame
// copies them straight; a canvas, where there is no VideoFrame, reads them
// back through a copy of its own, several times slower on a photo.
function pixelsInto(bitmap, place) {
  var frame = null;
  try {
    if (typeof VideoFrame === 'function') frame = new VideoFrame(bitmap, { timestamp: 0 });
  } catch (e) {}
  var copied = frame ? frame.copyTo(place, { format: 'RGBA' }).then(function () { return true; }, function () { return false; })
                     : Promise.resolve(false);
  return copied.then(function (done) {
    if (frame) frame.close();
    if (!done) {
      var canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
      var context = canvas.getContext('2d', { willReadFrequently: true });
      context.drawImage(bitmap, 0, 0);
      place.set(context.getImageData(0, 0, bitmap.width, bitmap.height).data);
      canvas.width = canvas.height = 0;
    }
    bitmap.close();
  });
}

function finish(job) {
  var palettes = new Uint8Array(job.palettes.length * 768);
  job.palettes.forEach(function (p, k) { palettes.set(new Uint8Array(p), k * 768); });
  var at = packer.ccall('tarvolk_pack_finish', 'number', ['number', 'number', 'array', 'number'],
                        [job.id, job.order, palettes, job.palettes.length]);
  return { picture: picture(at) };
}

function file(job) {
  var n = job.pictures.length;
  var room = packer._tarvolk_pack_set(n);
  job.pictures.forEach(function (p, i) { packer.HEAPU8.set(new Uint8Array(p), room + i * PICTURE_BYTES); });
  var at = packer._tarvolk_pack_file();
  return { file: packer.HEAPU8.slice(at, at + n * PICTURE_BYTES).buffer };
}

var JOBS = {
  screen: function (job) { return { picture: picture(packer._tarvolk_pack_screen(job.screen)) }; },
  prepare: prepare,
  finish: finish,
  file: file,
  covers: function () { return { covers: packer._tarvolk_pack_covers_remembered() }; },
};

var ready = null;
onmessage = function (e) {
  var job = e.data;
  if (job.kind === 'start') {
    ready = TarvolkPacker({
      instantiateWasm: function (imports, receive) {
        WebAssembly.instantiate(job.module, imports).then(function (instance) { receive(instance, job.module); });
        return {};
      },
    }).then(function (m) { packer = m; });
    return;
  }
  ready.then(function () { return JOBS[job.kind](job); }).then(function (answer) {
    var moved = [answer.picture, answer.file].filter(Boolean);
    postMessage(answer, moved);
  }, function (e) {
    postMessage({ error: (job.name ? job.name + ': ' : '') + 'the packer failed (' + e + ')' });
  });
};

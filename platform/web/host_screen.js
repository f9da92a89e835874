// The screen of the browser half: the game's frames drawn on the page's
// canvas. Alone because it keeps the drawing surface and the view of the
// game's pixels, which nothing else touches.

(function (host) {
  'use strict';
  var W = 320;
  var H = 200;

  var context = null;
  var surface = null;
  var image = null;
  var imageBuffer = null;

  // The frame is drawn on an OffscreenCanvas that stands in the page's
  // canvas: its frames go to the compositor without a frame of the whole page
  // each time, which costs the browser a third less while playing. Browsers
  // without it draw on the canvas itself.
  function drawing() {
    if (!context) {
      var canvas = Module.canvas;
      surface = canvas.transferControlToOffscreen ? canvas.transferControlToOffscreen() : canvas;
      context = surface.getContext('2d', { alpha: false });
    }
    return context;
  }

  // What the screen shows, as RGBA bytes (the tests read it back).
  host.screenPixels = function () {
    return drawing().getImageData(0, 0, W, H).data;
  };

  // A PNG of the frame.
  host.screenshot = function () {
    drawing();
    if (surface.convertToBlob) return surface.convertToBlob({ type: 'image/png' });
    return new Promise(function (resolve) { surface.toBlob(resolve, 'image/png'); });
  };

  // rects: count rectangles of four int32 (x, y, width, height) that changed.
  host.present = function (pointer, rects, count) {
    drawing();
    // A view of the game's pixels; made again when the memory grows.
    if (!image || imageBuffer !== HEAPU8.buffer || image.pointer !== pointer) {
      image = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, pointer, W * H * 4), W, H);
      image.pointer = pointer;
      imageBuffer = HEAPU8.buffer;
    }
    for (var k = 0, r = rects >> 2; k < count; ++k, r += 4) {
      context.putImageData(image, 0, 0, HEAP32[r], HEAP32[r + 1], HEAP32[r + 2], HEAP32[r + 3]);
    }
    var stats = host.stats;
    ++stats.presents;
    if (stats.firstPictureMs < 0) {
      var words = new Uint32Array(HEAPU8.buffer, pointer, W * H);
      for (var i = 0; i < words.length; ++i) {
        if ((words[i] & 0xFFFFFF) !== 0) {
          stats.firstPictureMs = performance.now();
          Module.tarvolkPictures.titleShown();
          if (Module.onFirstPicture) Module.onFirstPicture();
          break;
        }
      }
    }
  };
})(Module.tarvolkHost);

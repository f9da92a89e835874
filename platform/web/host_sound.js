// The speaker of the browser half: the game's tones on Web Audio, at the
// page's volume. Alone because the audio context lives only here.

(function (host) {
  'use strict';
  var audio = null;
  var oscillator = null;
  var gain = null;
  var LOUDEST = 0.06;
  var volume = 1;  // 0 (mute) to 1, the page's setting

  host.setVolume = function (v) {
    volume = Math.min(1, Math.max(0, Number(v) || 0));
    if (gain) gain.gain.value = LOUDEST * volume;
  };
  host.volume = function () { return volume; };

  host.tone = function (hz) {
    try {
      if (!audio) {
        audio = new AudioContext();
        gain = audio.createGain();
        gain.gain.value = LOUDEST * volume;
        gain.connect(audio.destination);
      }
      if (audio.state === 'suspended') audio.resume();
      if (!oscillator) {
        oscillator = audio.createOscillator();
        oscillator.type = 'square';
        oscillator.connect(gain);
        oscillator.start();
      }
      oscillator.frequency.value = Math.min(hz, audio.sampleRate / 2);
    } catch (e) {
      // No audio device: silence, as on the desktop.
    }
  };

  host.silence = function () {
    if (!oscillator) return;
    try {
      oscillator.stop();
      oscillator.disconnect();
      // An idle context still runs the audio thread.
      audio.suspend();
    } catch (e) {}
    oscillator = null;
  };
})(Module.tarvolkHost);

// The page side of sound output (audio_web.cpp): one Web Audio context, made at the viewer's
// first click or key (browsers start sound only after one; the setup screen's Run is that click),
// and the song handed to it in short buffers, each scheduled at its exact time on the context's
// clock.
mergeInto(LibraryManager.library, {
  $webAudio__postset: 'webAudio.watchGestures();' +
    // For the page and its tests: what the sound is doing.
    'Module.webAudioState = function () { return { state: webAudio.context ? ' +
    'webAudio.context.state : "none", scheduled: webAudio.sources.length, ' +
    'underruns: Module._web_audio_underruns(), heard: Module._web_audio_frames_heard(), ' +
    'frames: Module._web_audio_frame_count(), rate: Module._web_audio_frame_rate(), ' +
    'pausedByPage: webAudio.pausedByPage, ' +
    'volume: webAudio.volume, muted: webAudio.muted }; };' +
    // The page's own player controls: pause and resume hold the music, and with it the
    // pictures, which follow the music as heard; volume and mute act on the music alone.
    'Module.webAudioPause = function (paused) { webAudio.setPaused(paused); };' +
    'Module.webAudioVolume = function (volume, muted) { webAudio.setVolume(volume, muted); };',
  $webAudio: {
    context: null,
    output: null,   // the gain every buffer plays through
    sources: [],
    pausedByPage: false,
    volume: 1,
    muted: false,
    setPaused: function (paused) {
      webAudio.pausedByPage = !!paused;
      var context = webAudio.context;
      if (!context) return;
      if (paused) context.suspend(); else context.resume();
    },
    setVolume: function (volume, muted) {
      webAudio.volume = Math.max(0, Math.min(1, volume));
      webAudio.muted = !!muted;
      if (webAudio.output) webAudio.output.gain.value = webAudio.muted ? 0 : webAudio.volume;
    },
    // Where buffers go: made with the context.
    destination: function () {
      var context = webAudio.context;
      if (!webAudio.output) {
        webAudio.output = context.createGain();
        webAudio.output.gain.value = webAudio.muted ? 0 : webAudio.volume;
        webAudio.output.connect(context.destination);
      }
      return webAudio.output;
    },
    watchGestures: function () {
      if (typeof document === 'undefined') return;
      var unlock = function () {
        if (!webAudio.context) {
          var Context = window.AudioContext || window.webkitAudioContext;
          // The rate comes from the program, which may not have started yet: a gesture before
          // then is followed by the setup screen's Run, which the program draws.
          if (!Context || !runtimeInitialized) return;
          try {
            // The song's own rate: buffers play without resampling at their boundaries.
            webAudio.context = new Context({ sampleRate: Module._web_audio_frame_rate() });
          } catch (e) {
            webAudio.context = new Context();
          }
        }
        // (Not while the page's own pause holds it.)
        if (webAudio.context.state === 'suspended' && !webAudio.pausedByPage) {
          webAudio.context.resume();
        }
      };
      ['pointerdown', 'keydown', 'click'].forEach(function (type) {
        document.addEventListener(type, unlock, true);
      });
    },
  },

  // 1 when a context exists to play on (it may still wait for the browser to let it run).
  web_audio_start__deps: ['$webAudio'],
  web_audio_start: function () {
    var context = webAudio.context;
    if (!context) return 0;
    if (context.state === 'suspended' && !webAudio.pausedByPage) context.resume();
    return 1;
  },

  // The context's clock at the loudspeaker, in seconds; -1 while it does not run.
  web_audio_now__deps: ['$webAudio'],
  web_audio_now: function () {
    var context = webAudio.context;
    if (!context || context.state !== 'running') return -1;
    return Math.max(0, context.currentTime - (context.outputLatency || context.baseLatency || 0));
  },

  // The context's clock for scheduling, in seconds.
  web_audio_schedule_time__deps: ['$webAudio'],
  web_audio_schedule_time: function () {
    return webAudio.context ? webAudio.context.currentTime : 0;
  },

  // Schedules count interleaved stereo frames from the heap to start at the context time `at`.
  web_audio_schedule__deps: ['$webAudio'],
  web_audio_schedule: function (frames, count, at) {
    var context = webAudio.context;
    if (!context) return;
    var buffer = context.createBuffer(2, count, Module._web_audio_frame_rate());
    var left = buffer.getChannelData(0);
    var right = buffer.getChannelData(1);
    var base = frames >> 2;
    for (var i = 0; i < count; ++i) {
      left[i] = HEAPF32[base + 2 * i];
      right[i] = HEAPF32[base + 2 * i + 1];
    }
    var source = context.createBufferSource();
    source.buffer = buffer;
    source.connect(webAudio.destination());
    source.start(at);
    webAudio.sources.push(source);
    source.onended = function () {
      var index = webAudio.sources.indexOf(source);
      if (index >= 0) webAudio.sources.splice(index, 1);
    };
  },

  web_audio_stop__deps: ['$webAudio'],
  web_audio_stop: function () {
    webAudio.sources.forEach(function (source) {
      try { source.stop(); } catch (e) {}
    });
    webAudio.sources = [];
  },

  web_audio_running__deps: ['$webAudio'],
  web_audio_running: function () {
    return webAudio.context && webAudio.context.state === 'running' ? 1 : 0;
  },
});

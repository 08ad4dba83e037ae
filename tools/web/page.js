// The page around the show's program: starts it, or says in one sentence why it cannot run here;
// the words under the loading bar; the player's controls during the show; and the page that
// says what happened once the show has ended.
(function () {
  'use strict';
  var home = document.getElementById('home');
  var stage = document.getElementById('stage');
  var loading = document.getElementById('loading');
  var loadingWords = document.getElementById('loading-words');
  var controls = document.getElementById('controls');
  var notice = document.getElementById('notice');
  var again = document.getElementById('again');
  var canvas = document.getElementById('canvas');

  // The notice page: a title, a sentence, and a button back to the start when there is one.
  function say(title, text, button) {
    document.getElementById('notice-title').textContent = title;
    document.getElementById('notice-text').textContent = text;
    again.textContent = button || '';
    again.hidden = !button;
    home.hidden = true;
    notice.hidden = false;
    if (button) again.focus();
  }
  again.addEventListener('click', function () { location.reload(); });

  function hasWebGL2() {
    try {
      return !!document.createElement('canvas').getContext('webgl2');
    } catch (e) {
      return false;
    }
  }

  if (typeof WebAssembly !== 'object' || !hasWebGL2()) {
    say('This browser cannot show it', 'This show needs WebGL 2, which this browser does not ' +
        'offer here: try a current Firefox, Chrome, Edge or Safari, with hardware acceleration ' +
        'turned on.');
    return;
  }

  function clock(seconds) {
    var whole = Math.max(0, Math.floor(seconds));
    return Math.floor(whole / 60) + ':' + ('0' + (whole % 60)).slice(-2);
  }
  // The sound's state; once the program has ended, the last one seen while it ran.
  var lastAudio = null;
  function audio() {
    if (Module.webAudioState) {
      var state = Module.webAudioState();
      if (state.frames > 0) lastAudio = state;
      if (state.frames > 0 || !lastAudio) return state;
    }
    return lastAudio;
  }

  // --- The show's stage: loading words, then the controls --------------------------------------
  var started = false;   // Run was pressed: the stage has been shown
  var songOver = false;
  var hideTimer = 0;

  function showControls() {
    if (!started) return;
    controls.hidden = false;
    controls.classList.remove('idle');
    clearTimeout(hideTimer);
    hideTimer = setTimeout(function () {
      var state = audio();
      if (!(state && state.pausedByPage)) controls.classList.add('idle');
    }, 2500);
  }
  ['pointermove', 'pointerdown', 'keydown'].forEach(function (type) {
    stage.addEventListener(type, showControls);
  });

  new MutationObserver(function () {
    if (stage.hidden || started) return;
    started = true;
    home.hidden = true;
    loading.hidden = false;
    showControls();
  }).observe(stage, { attributes: true, attributeFilter: ['hidden'] });

  // --- Going to a moment: the timeline, restart and ?t=SECONDS --------------------------------
  var timeline = document.getElementById('timeline');
  var dragging = false;
  var pendingSeek = null;     // the frame gone to, until it is heard
  var linkedMoment = Number(new URLSearchParams(location.search).get('t'));
  function seek(seconds) {
    var state = audio();
    if (!state || state.frames === 0 || ended) return;
    var frame = Math.round(Math.max(0, Math.min(seconds, state.frames / state.rate)) * state.rate);
    pendingSeek = frame;
    Module._web_player_seek(Math.round(frame * 1000 / state.rate));
  }
  timeline.addEventListener('input', function () {
    dragging = true;
    showControls();
  });
  timeline.addEventListener('change', function () {
    dragging = false;
    seek(Number(timeline.value));
    canvas.focus();
  });

  function updatePlayer() {
    var state = audio();
    if (!state || state.frames === 0) return;
    // The song plays: the loading is over once it is heard (or at once without sound).
    if (!loading.hidden && pendingSeek === null &&
        (state.heard > 0 || state.state !== 'running')) {
      loading.hidden = true;
      showControls();
      // A link to a moment opens the show there, once.
      if (linkedMoment > 0) seek(linkedMoment);
      linkedMoment = 0;
    }
    // Where the song is not made yet, the show waits for it, and the page says so.
    if (pendingSeek !== null && !ended) {
      var ready = Module._web_audio_frames_ready();
      if (state.heard >= pendingSeek && (state.heard > pendingSeek || ready > pendingSeek)) {
        pendingSeek = null;
        loading.hidden = true;
      } else if (ready < pendingSeek + state.rate / 2) {
        loadingWords.textContent = 'The song is still being made: ready up to ' +
          clock(ready / state.rate) + ', going to ' + clock(pendingSeek / state.rate) + '…';
        loading.hidden = false;
      }
    }
    if (!dragging) {
      timeline.max = String(state.frames / state.rate);
      timeline.value = String(state.heard / state.rate);
    }
    document.getElementById('time').textContent =
      clock((dragging ? Number(timeline.value) : state.heard / state.rate)) + ' / ' +
      clock(state.frames / state.rate);
    var play = document.getElementById('play');
    play.classList.toggle('paused', state.pausedByPage);
    play.setAttribute('aria-label', state.pausedByPage ? 'Play' : 'Pause');
    var mute = document.getElementById('mute');
    mute.classList.toggle('muted', state.muted || state.volume === 0);
    mute.setAttribute('aria-label', state.muted ? 'Sound on' : 'Mute');
    // The last picture stays, as the show has it; the page says that this was all.
    if (!songOver && state.heard >= state.frames) {
      songOver = true;
      notice.classList.add('over-stage');
      say('The show is over', 'That was all of it: 4 min 20 s of pictures and music made by ' +
          'your browser.', 'Watch again');
    }
  }
  setInterval(updatePlayer, 250);

  // After a click on one of them the keys go to the show again, not to the button.
  function control(id, action) {
    document.getElementById(id).addEventListener('click', function (event) {
      action(event);
      event.currentTarget.blur();
      canvas.focus();
      updatePlayer();
      showControls();
    });
  }
  control('play', function () {
    var state = audio();
    if (state) Module.webAudioPause(!state.pausedByPage);
  });
  control('restart', function () { seek(0); });
  control('mute', function () {
    var state = audio();
    if (state) Module.webAudioVolume(state.volume || 1, !state.muted);
  });
  document.getElementById('volume').addEventListener('input', function (event) {
    Module.webAudioVolume(Number(event.target.value), false);
    updatePlayer();
  });
  control('fullscreen', function () {
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(function () {});
    } else if (stage.requestFullscreen) {
      stage.requestFullscreen().catch(function () {});
    }
  });
  // The visitor asked to leave: a program that ends now ends as asked, not by a failure.
  var leaving = false;
  window.addEventListener('keydown', function (event) {
    if (event.key === 'Escape' && started) leaving = true;
  }, true);

  // Leaving is the show's own Escape, once out of full screen (where Escape leaves that first).
  control('leave', function () {
    leaving = true;
    var escape = function () {
      ['keydown', 'keyup'].forEach(function (type) {
        window.dispatchEvent(new KeyboardEvent(type, { key: 'Escape', code: 'Escape' }));
      });
    };
    if (document.fullscreenElement) {
      document.exitFullscreen().then(escape, escape);
    } else {
      escape();
    }
  });

  // --- The program ---------------------------------------------------------------------------
  var lastError = '';
  var mainStarted = false;
  var ended = false;
  // A program that returns from main after waiting for the browser on the way (leaving while
  // the show loads, a failure after Run) does not reach the runtime's own exit: it is over when
  // it neither runs (this timer could not run then) nor waits for the browser.
  setInterval(function () {
    if (!mainStarted || ended || typeof Asyncify !== 'object' || Asyncify.currData !== null) return;
    Module.onExit(leaving || !started ? 0 : 1);
  }, 500);
  var query = new URLSearchParams(location.search);
  window.Module = {
    // ?timing=1: the show prints its timing marks (start-up, every frame) on the console.
    preRun: [function () {
      if (query.get('timing')) ENV.VANTOR_TIMING = '1';
    }],
    // The program's standard output and error: the console, for the developer.
    print: function (text) { console.log(text); },
    printErr: function (text) {
      lastError = text;
      console.warn(text);
    },
    onLoadingProgress: function (done, total) {
      var share = Math.round(100 * done / Math.max(1, total));
      loadingWords.textContent = share < 100
        ? 'Making the worlds, their textures and the song: ' + share + ' %'
        : 'Starting the show…';
    },
    onRuntimeInitialized: function () { mainStarted = true; },
    // The program ended: Close in the setup screen, Escape in the show, or a failure.
    onExit: function (code) {
      if (ended) return;
      ended = true;
      var state = audio();
      stage.hidden = true;
      controls.hidden = true;
      notice.classList.remove('over-stage');
      document.title = 'Vantor Intro V';
      if (code !== 0) {
        say('The show could not start', lastError.replace(/^intro: /, ''), 'Try again');
      } else if (!started) {
        say('Closed', 'The setup was closed before the show began.', 'Back to the setup');
      } else if (songOver || (state && state.frames > 0 && state.heard >= state.frames)) {
        say('The show is over', 'That was all of it: 4 min 20 s of pictures and music made ' +
            'by your browser.', 'Watch again');
      } else if (!state || state.frames === 0) {
        say('You left the show', 'You left while it was loading.', 'Watch again');
      } else {
        say('You left the show', 'You left at ' + clock(state.heard / state.rate) +
            ' of ' + clock(state.frames / state.rate) + '.',
            'Watch again');
      }
    },
    onAbort: function (what) {
      ended = true;
      stage.hidden = true;
      say('The show stopped', 'It stopped because of an error: ' + (lastError || what),
          'Try again');
    },
  };
  var script = document.createElement('script');
  script.src = 'intro.js';
  script.onerror = function () {
    say('The show could not be loaded', 'Its program did not arrive; check the connection.',
        'Try again');
  };
  document.body.appendChild(script);
})();

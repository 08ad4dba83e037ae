// Starts the show's program on the page, or says in one sentence why it cannot run here.
(function () {
  'use strict';
  var notice = document.getElementById('notice');

  function say(text) {
    notice.textContent = text;
    notice.hidden = false;
  }

  function hasWebGL2() {
    try {
      return !!document.createElement('canvas').getContext('webgl2');
    } catch (e) {
      return false;
    }
  }

  if (typeof WebAssembly !== 'object' || !hasWebGL2()) {
    say('This show needs WebGL 2, which this browser does not offer here: try a current ' +
        'Firefox, Chrome, Edge or Safari, with hardware acceleration turned on.');
    return;
  }

  var lastError = '';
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
    // The program ended: Close in the setup screen, Escape in the show, or a failure.
    onExit: function (code) {
      document.getElementById('stage').hidden = true;
      document.title = 'Vantor Intro V';
      if (code === 0) {
        say('The show has ended. Reload the page to watch it again.');
      } else {
        say('The show could not start: ' + lastError.replace(/^intro: /, ''));
      }
    },
    onAbort: function (what) {
      say('The show stopped because of an error: ' + (lastError || what));
    },
  };
  var script = document.createElement('script');
  script.src = 'intro.js';
  script.onerror = function () { say('The show\'s program could not be loaded; reload the page.'); };
  document.body.appendChild(script);
})();

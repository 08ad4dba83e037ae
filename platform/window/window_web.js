// The page side of the web window system (window_web.cpp): the canvas, the title, the text
// drawn on a window, full screen, and the two waits that return to the browser.
mergeInto(LibraryManager.library, {
  // Sizes the canvas's drawing buffer and shows it: in the page at its own size (framed), or as
  // the page's full-screen element (popup). With fit, the size is the page's (or the screen's, in
  // full screen) in device pixels. Writes the size taken.
  web_window_show: function (width, height, popup, fit, widthOut, heightOut) {
    var canvas = document.getElementById('canvas');
    var stage = document.getElementById('stage');
    var ratio = window.devicePixelRatio || 1;
    if (fit) {
      var cssWidth = popup ? screen.width : window.innerWidth;
      var cssHeight = popup ? screen.height : window.innerHeight;
      width = Math.max(1, Math.round(cssWidth * ratio));
      height = Math.max(1, Math.round(cssHeight * ratio));
    }
    canvas.width = width;
    canvas.height = height;
    stage.classList.toggle('fit', !!fit);
    if (fit && !Module.webFollowsPage) {
      // The picture follows the page: its new size goes to the show, which changes the drawing
      // buffer between two frames (web_canvas_resize).
      Module.webFollowsPage = function () {
        var ratio = window.devicePixelRatio || 1;
        Module._web_page_resized(Math.max(1, Math.round(window.innerWidth * ratio)),
                                 Math.max(1, Math.round(window.innerHeight * ratio)));
      };
      window.addEventListener('resize', Module.webFollowsPage);
      document.addEventListener('fullscreenchange', Module.webFollowsPage);
    }
    if (!fit) {
      canvas.style.width = (width / ratio) + 'px';
      canvas.style.height = (height / ratio) + 'px';
    }
    stage.hidden = false;
    // The Run click that ended the setup screen is still the user's gesture.
    if (popup && stage.requestFullscreen) stage.requestFullscreen().catch(function () {});
    canvas.focus();
    HEAP32[widthOut >> 2] = width;
    HEAP32[heightOut >> 2] = height;
  },

  web_canvas_resize: function (width, height) {
    var canvas = document.getElementById('canvas');
    canvas.width = width;
    canvas.height = height;
  },

  web_window_hide: function () {
    document.getElementById('stage').hidden = true;
    if (document.fullscreenElement && document.exitFullscreen) {
      document.exitFullscreen().catch(function () {});
    }
  },

  web_is_fullscreen: function () { return document.fullscreenElement ? 1 : 0; },

  web_exit_fullscreen: function () {
    if (document.exitFullscreen) document.exitFullscreen().catch(function () {});
  },

  web_set_title: function (title) { document.title = UTF8ToString(title); },

  web_show_text: function (x, y, text) {
    var box = document.getElementById('window-text');
    box.textContent = UTF8ToString(text);
    box.style.left = x + 'px';
    box.style.top = y + 'px';
    box.hidden = false;
  },

  // The page says how far loading has come (page.js listens).
  web_loading_progress: function (done, total) {
    if (Module.onLoadingProgress) Module.onLoadingProgress(done, total);
  },

  web_hide_text: function () { document.getElementById('window-text').hidden = true; },

  // Returns to the browser until its next animation frame.
  web_wait_for_frame: function () {
    Module.webEndingCode = null;
    return Asyncify.handleSleep(function (wakeUp) {
      requestAnimationFrame(function () { wakeUp(0); });
    });
  },

  // Returns to the browser until web_wake_message_waiter is called.
  web_wait_for_message: function () {
    Module.webEndingCode = null;
    return Asyncify.handleSleep(function (wakeUp) {
      Module.webMessageWaiter = wakeUp;
    });
  },

  // The program's main loop took its quit message: what is left runs without waiting, and then
  // the page learns the exit code. (A program that waited on the way returns from main without
  // reaching the runtime's own exit.)
  web_program_ending: function (code) {
    setTimeout(function () { if (Module.onExit) Module.onExit(code); }, 0);
  },

  // A dialog's loop took its quit message. A program that goes on (to the show) waits for the
  // browser again before the timeout runs; one that ends never does, and the page learns its
  // exit code.
  web_quit_taken: function (code) {
    Module.webEndingCode = code;
    setTimeout(function () {
      if (Module.webEndingCode !== code) return;
      Module.webEndingCode = null;
      if (Module.onExit) Module.onExit(code);
    }, 0);
  },

  web_wake_message_waiter: function () {
    var wakeUp = Module.webMessageWaiter;
    if (!wakeUp) return;
    Module.webMessageWaiter = null;
    // Not from inside the event handler that queued the message: the program resumes on its own.
    setTimeout(function () { wakeUp(0); }, 0);
  },
});

// Start-up and the main loop of the show.
#pragma once

#include <cstdint>

#include "host/main_window.h"
#include "host/show_options.h"

// The whole run of intro_fixed: main window, "Loading...", device, the timeline's build with its
// loading bar, sound, the main loop, shutdown. Returns the process exit code: the quit message's
// code (0) on an orderly end, 1 when a window or device cannot be had. Start-up failures that
// are thrown (shader compile errors, memory that ran out and the like) leave through the
// exception, for showMain to report.
int runIntroFixed(const char* programName, const ShowOptions& options = {});

// The whole run of intro: the display settings, the setup dialog and its loop, then, when the
// viewer pressed Run, the show in a window made from the chosen settings. Returns 0 when the
// dialog was closed, otherwise as runIntroFixed; 1 also when the dialog cannot be shown.
int runIntro(const char* programName, const ShowOptions& options = {});

// The setup dialog's message loop: every message is first offered to the dialog; ends with the
// quit message the dialog posts as it goes (true), or when the queue fails (false: the program
// cannot go on, whatever the dialog held).
bool runDialogLoop(platform::Window* dialog);

// Everything from the main window on: start-up, sound, the main loop, shutdown. Unless the
// options ask for full size, slow renderers draw the screen-filling scenes at a reduced scale.
int runShow(const char* programName, const MainWindowSettings& window,
            const ShowOptions& options = {});

// startShow's result when the viewer quit during loading (Escape, the close box): the program
// ends there, with exit code 0.
constexpr int kQuitWhileLoading = -1;

// Start-up up to the moment the show starts: the main window, "Loading...", the device, the
// timeline's build with its loading bar, the full bar, the pause lifted. 0 when the show can
// start; otherwise the exit code (1) after a one-line message on standard error. A quit asked
// for during loading stops it between two steps: kQuitWhileLoading, or 130 (the exit code of a
// request to stop from outside). loadingBegins, when given, runs once the window shows
// "Loading..." (the show starts its song's render there).
int startShow(const char* programName, const MainWindowSettings& window,
              void (*loadingBegins)() = nullptr);

// Takes one message per pass and dispatches it; renders one frame when the queue is empty; ends
// when the quit message has been taken and returns its code (130 for a request to stop from
// outside, which arrives as a quit message).
int runMainLoop(void (*renderOneFrame)());

// Start-up and the main loop of the show.
#pragma once

#include <cstdint>

// The whole run of intro_fixed: main window, "Loading...", device, the timeline's build with its
// loading bar, sound, the main loop, shutdown. Returns the process exit code: the quit message's
// code (0) on an orderly end, 1 when a window or device cannot be had. Start-up failures that
// are thrown (shader compile errors and the like) leave through the exception.
int runIntroFixed(const char* programName);

// Takes one message per pass and dispatches it; renders one frame when the queue is empty; ends
// when the quit message has been taken and returns its code.
int runMainLoop(void (*renderOneFrame)());

// Reports a start-up failure thrown as a text or an integer on standard error.
void reportStartupFailure(const char* programName, const char* text);
void reportStartupFailure(const char* programName, int code);

// The page behind the web forms of the platform services (window_web.cpp, dialog_web.cpp,
// audio_web.cpp, the device's WebGL surface); the core never includes this header.
//
// A page has no threads of its own and must return to the browser for anything to be shown or
// heard and for any input to arrive. The program's loops stay as they are: where the program
// waits (for the next picture to be shown, for a message in a dialog's loop), the page returns to
// the browser and resumes the program afterwards (Asyncify). While it waits, the page does the
// work that a desktop program would do on its other threads (platform/os/idle_work.h).
#pragma once

#include "platform/window/window.h"

namespace platform::web {

// The CSS selector of the canvas the show draws on.
constexpr const char* kCanvasSelector = "#canvas";

// Hands the picture drawn into the canvas to the browser and waits for its next animation frame;
// input that arrived meanwhile is in the queue afterwards. The first call after drawText removes
// the text: the first picture replaces it.
void showFrameAndWait(Window* window);

// Runs the idle work (platform/os/idle_work.h) for up to budgetMilliseconds now: each job once,
// in the order they came, each with an even share of what is left of the budget.
void runIdleWork(double budgetMilliseconds);
// Whether any idle work is left to run.
bool idleWorkWaiting();

// The setup screen's "Fit the window" choice: the next window created takes the page's (or, in
// full screen, the screen's) size in pixels instead of the size asked for.
void setFitWindowChoice(bool fit);

// A window of the queue that has no canvas: a dialog that the page draws itself. The record
// lives until the process ends.
Window* createPageWindow(const char* title, WindowProcedure procedure);

// The sound waits for song frames not written yet (a seek ahead of the render): the pictures
// stand still meanwhile, so the idle work, which writes them, gets most of each frame.
void setSoundWaitsForSong(bool waits);

// Wakes a getMessage that waits for a message; called whenever a message is queued.
void wakeMessageWaiter();

}  // namespace platform::web

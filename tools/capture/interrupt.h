// Ctrl-C (and a polite kill) during a capture: the first one asks the capture to stop after the
// frame in hand, so that what was written stays complete; a second one ends the process at once.
#pragma once

// Installs the handlers for SIGINT and SIGTERM.
void installInterruptHandler();

// True once an interrupt has arrived.
bool interruptRequested();

// The exit code of a run stopped by an interrupt (the shell's convention for SIGINT).
constexpr int kInterruptedExitCode = 130;

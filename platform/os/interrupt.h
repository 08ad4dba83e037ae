// Requests from outside to stop: Ctrl-C, the terminal going away (hang-up), a polite kill (or,
// on Windows, the console's control events). A request only sets a flag that long jobs check
// between steps, so they stop in order, finish or remove what they were writing and exit with
// kInterruptedExitCode. Stops often come in pairs (`timeout` signals the program and then its
// whole group; a terminal's Ctrl-C and a kill together), so a second request changes nothing:
// the clean-up under way still runs. Only a third request ends the process at once, for a job
// that seems stuck; what it leaves is cleaned up by the next run (see file_replace.h).
#pragma once

namespace platform {

// Installs the handlers (SIGINT, SIGTERM and SIGHUP on POSIX systems).
void installInterruptHandler();

// True once a request to stop has arrived.
bool interruptRequested();

// Sets the flag as a request from outside would; for tests and for callers that stop a job for
// a reason of their own.
void requestInterrupt();

// The request that ends the process without its clean-up.
constexpr int kRequestsToEndAtOnce = 3;

// The exit code of a run stopped by a request (the shell's code for Ctrl-C).
constexpr int kInterruptedExitCode = 130;

}  // namespace platform

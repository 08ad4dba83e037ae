// Requests to stop as POSIX signals. The handler only sets the flag; SA_RESETHAND puts the
// default action back, so a second request ends the process at once.
#include "platform/os/interrupt.h"

#include <signal.h>

namespace platform {
namespace {

volatile sig_atomic_t interrupted = 0;

void onRequest(int) { interrupted = 1; }

void handle(int signalNumber) {
  struct sigaction action = {};
  action.sa_handler = onRequest;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESETHAND;
  sigaction(signalNumber, &action, nullptr);
}

}  // namespace

void installInterruptHandler() {
  // Ctrl-C and kill are taken even when the shell started us with them ignored (a background
  // job of a script): they are asked for on purpose.
  handle(SIGINT);
  handle(SIGTERM);
  // A hang-up ignored on entry was ignored on purpose (nohup): the job is to outlive the terminal.
  struct sigaction hangUp = {};
  if (sigaction(SIGHUP, nullptr, &hangUp) == 0 && hangUp.sa_handler != SIG_IGN) handle(SIGHUP);
}

bool interruptRequested() { return interrupted != 0; }

void requestInterrupt() { interrupted = 1; }

}  // namespace platform

// Requests to stop as POSIX signals. The handler counts them and sets the flag; the third puts
// the signal's default action back and raises it again, which ends the process as that signal
// always would (both calls are safe in a handler).
#include "platform/os/interrupt.h"

#include <signal.h>

#include <initializer_list>

namespace platform {
namespace {

volatile sig_atomic_t requests = 0;

void onRequest(int signalNumber) {
  if (requests < kRequestsToEndAtOnce) requests = requests + 1;
  if (requests >= kRequestsToEndAtOnce) {
    signal(signalNumber, SIG_DFL);
    raise(signalNumber);
  }
}

void handle(int signalNumber) {
  struct sigaction action = {};
  action.sa_handler = onRequest;
  sigemptyset(&action.sa_mask);
  // Every request signal waits while the handler counts another one.
  for (int other : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&action.sa_mask, other);
  action.sa_flags = SA_RESTART;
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

bool interruptRequested() { return requests != 0; }

void requestInterrupt() {
  if (requests == 0) requests = 1;
}

}  // namespace platform

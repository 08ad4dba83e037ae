// Requests to stop as console control events: Ctrl-C, Ctrl-Break and the console window being
// closed (or the session ending). The handler runs on a thread of its own and counts them; the
// third is passed on to the system's handler, which ends the process at once.
#include "platform/os/interrupt.h"

#include <windows.h>

#include <atomic>

namespace platform {
namespace {

std::atomic<int> requests{0};

BOOL WINAPI onControlEvent(DWORD event) {
  if (requests.fetch_add(1) + 1 >= kRequestsToEndAtOnce) return FALSE;  // end at once
  if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) {
    // The system ends the process as soon as this handler returns (or after 5 s): give the job
    // time to stop in order and remove what it was writing.
    Sleep(4000);
  }
  return TRUE;
}

}  // namespace

void installInterruptHandler() { SetConsoleCtrlHandler(onControlEvent, TRUE); }

bool interruptRequested() { return requests.load() != 0; }

void requestInterrupt() {
  int none = 0;
  requests.compare_exchange_strong(none, 1);
}

}  // namespace platform

// Windows destroyed from outside, on X11. Xlib's default error handler prints the error and
// exits with 1; a window that another program destroyed would end the show that way on the
// next call that names it (a swap, a geometry query). Our handler notes the window's id for
// BadWindow and BadDrawable errors and leaves every other error to the handler it replaced.
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <atomic>
#include <mutex>
#include <vector>

#include "platform/window/sdl_window_internal.h"

namespace platform::sdl {
namespace {

struct LostWindows {
  std::mutex mutex;
  std::vector<XID> ids;
  XErrorHandler previous = nullptr;
};

LostWindows& lostWindows() {
  static LostWindows lost;
  return lost;
}

// Xlib calls this on the thread that made the request.
int onXError(Display* display, XErrorEvent* error) {
  LostWindows& lost = lostWindows();
  if (error->error_code == BadWindow || error->error_code == BadDrawable) {
    std::lock_guard<std::mutex> lock(lost.mutex);
    lost.ids.push_back(error->resourceid);
    return 0;
  }
  return lost.previous != nullptr ? lost.previous(display, error) : 0;
}

}  // namespace

void watchForWindowsDestroyedFromOutside() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver == nullptr || SDL_strcmp(driver, "x11") != 0) return;
  LostWindows& lost = lostWindows();
  std::lock_guard<std::mutex> lock(lost.mutex);
  const XErrorHandler previous = XSetErrorHandler(onXError);
  if (previous != onXError) lost.previous = previous;
}

bool destroyedFromOutside(SDL_Window* window) {
  LostWindows& lost = lostWindows();
  {
    std::lock_guard<std::mutex> lock(lost.mutex);
    if (lost.ids.empty()) return false;
  }
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (window == nullptr || !SDL_GetWindowWMInfo(window, &info) ||
      info.subsystem != SDL_SYSWM_X11) {
    return false;
  }
  std::lock_guard<std::mutex> lock(lost.mutex);
  for (const XID id : lost.ids) {
    if (id == info.info.x11.window) return true;
  }
  return false;
}

}  // namespace platform::sdl

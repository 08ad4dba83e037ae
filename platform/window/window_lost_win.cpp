// Windows destroyed from outside, on Windows: the window system sends such a window its
// destroy message and reports no error, so there is nothing to watch.
#include "platform/window/sdl_window_internal.h"

namespace platform::sdl {

void watchForWindowsDestroyedFromOutside() {}

bool destroyedFromOutside(SDL_Window*) { return false; }

}  // namespace platform::sdl

// Whether a display can be had before SDL is asked for one, and what to tell the viewer when
// none opens. On Linux a display server must be named in the environment (X11 or Wayland); a
// Windows session always has its desktop.
#pragma once

#include <string>

namespace platform::display {

// True when the session names a display server that a window could appear on.
bool displayNamed();

// One line naming what failed and what to do about it. `sdlError` is SDL's own text, "" when
// SDL was not asked because no display is named.
std::string noDisplayAdvice(const std::string& sdlError);

}  // namespace platform::display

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

// The SDL video driver to ask for when the viewer asked for none, or nullptr to let SDL choose.
// On Linux with only an X server named this is "x11": left to itself SDL would try Wayland
// after a failed X display, and the Wayland client library prints a complaint of its own about
// XDG_RUNTIME_DIR. Windows has one driver (and a DISPLAY that Wine passes on means nothing).
const char* preferredVideoDriver();

}  // namespace platform::display

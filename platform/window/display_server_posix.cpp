// Display servers on Linux: X11 through DISPLAY, Wayland through WAYLAND_DISPLAY.
#include "platform/window/display_server.h"

#include <cstdlib>

#include "platform/os/environment.h"

namespace platform::display {

bool displayNamed() { return environmentIsSet("DISPLAY") || environmentIsSet("WAYLAND_DISPLAY"); }

std::string noDisplayAdvice(const std::string& sdlError) {
  if (!displayNamed()) {
    // No display is named here, so SDL was never asked and sdlError plays no part.
    return "no display: DISPLAY is not set; run the program on a desktop or under xvfb-run -a";
  }
  // When both variables are set, DISPLAY is the one named.
  const char* display =
      environmentIsSet("DISPLAY") ? std::getenv("DISPLAY") : std::getenv("WAYLAND_DISPLAY");
  return std::string("cannot open the display ") + display + " (" + sdlError +
         "); check that the display server is running and DISPLAY names it";
}

const char* preferredVideoDriver() {
  // If WAYLAND_DISPLAY is set at all, nullptr leaves the choice of driver to SDL.
  return environmentIsSet("DISPLAY") && !environmentIsSet("WAYLAND_DISPLAY") ? "x11" : nullptr;
}

}  // namespace platform::display

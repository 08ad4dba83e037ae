// The display on Windows: the session's desktop is always there, so only SDL can say that a
// window cannot be had (a service session without a desktop, for instance).
#include "platform/window/display_server.h"

namespace platform::display {

bool displayNamed() { return true; }

std::string noDisplayAdvice(const std::string& sdlError) {
  return "cannot open a window on the desktop (" + sdlError +
         "); run the program in a signed-in desktop session";
}

const char* preferredVideoDriver() { return nullptr; }

}  // namespace platform::display

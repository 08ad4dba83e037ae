// A page always has somewhere to show the show: its canvas.
#include "platform/window/display_server.h"

namespace platform::display {

bool displayNamed() { return true; }

std::string noDisplayAdvice(const std::string& error) {
  return "the page cannot show its canvas (" + error + "); reload the page";
}

const char* preferredVideoDriver() { return nullptr; }

}  // namespace platform::display

// Keys of the running show. The music is not touched by any of them: pausing or rewinding moves
// the pictures out of step with it. A player's seek (a web page's) moves both together; a window
// whose picture follows its size has the device's window-sized objects follow it.
#include "host/window_procedure.h"

#include "gfx/device.h"
#include "host/show_seek.h"
#include "platform/window/player.h"
#include "scene/scene_timeline.h"

bool paused = true;

const char* const kPausedTitle = "pause";
const char* const kResumedTitle = "Vantor Intro 5";

std::intptr_t mainWindowProcedure(platform::Window* window, std::uint32_t message,
                                  std::uintptr_t wParam, std::intptr_t lParam) {
  switch (message) {
    case platform::kMessageDestroy:
      platform::postQuitMessage(0);
      return 0;
    case platform::kMessageKeyDown:
      if (wParam == platform::kKeyEscape) platform::postQuitMessage(0);
      if (wParam == platform::kKeySpace) {
        paused = !paused;
        if (paused) {
          platform::setWindowTitle(window, kPausedTitle);
          return 0;
        }
        platform::setWindowTitle(window, kResumedTitle);
      }
      if (wParam == platform::kKeyR) SceneTimeline::instance()->elapsed = 0.0f;
      return 0;
    case platform::kMessageSize:
      // A page's canvas fitted to the page: the pictures are drawn at its new size.
      followWindowSize(static_cast<std::uint32_t>(wParam), static_cast<std::uint32_t>(lParam));
      return 0;
    case platform::kMessageSeek:
      seekShow(static_cast<std::uint32_t>(wParam));
      return 0;
    default:
      return platform::defaultWindowProcedure(window, message, wParam, lParam);
  }
}

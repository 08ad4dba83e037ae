// The millisecond tick in a page: the browser's monotonic clock, counted from the page's start.
#include <emscripten/html5.h>

#include <cmath>

#include "platform/os/clock.h"

namespace platform {

std::uint32_t tickCount() {
  return static_cast<std::uint32_t>(static_cast<std::uint64_t>(std::floor(emscripten_get_now())));
}

}  // namespace platform

// The millisecond tick on SDL. SDL starts its timer on first use, so no initialisation is needed.
#include "platform/os/clock.h"

#include <SDL2/SDL_timer.h>

namespace platform {

std::uint32_t tickCount() { return SDL_GetTicks(); }

}  // namespace platform

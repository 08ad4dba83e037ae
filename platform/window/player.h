// What a window system with a player of its own (a web page's controls) asks of the show, as
// messages to the show's window. The desktop windows have no such player and send none.
#pragma once

#include <cstdint>

namespace platform {

// Go to a moment of the show, pictures and music together: wParam is the moment in milliseconds
// of show time.
constexpr std::uint32_t kMessageSeek = 0x8002;

}  // namespace platform

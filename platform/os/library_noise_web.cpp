// The browser's audio prints nothing of its own on the page's standard error.
#include "platform/os/library_noise.h"

namespace platform {

void quietAudioLibraries() {}

}  // namespace platform

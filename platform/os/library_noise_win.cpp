// The Windows audio back-ends print nothing of their own.
#include "platform/os/library_noise.h"

namespace platform {

void quietAudioLibraries() {}

}  // namespace platform

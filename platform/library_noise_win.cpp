// The Windows audio back-ends print nothing of their own.
#include "platform/library_noise.h"

namespace platform {

void quietAudioLibraries() {}

}  // namespace platform

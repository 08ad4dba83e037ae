// The desktop windows: the loading bar says it all.
#include "platform/window/loading_note.h"

namespace platform {

void noteLoadingProgress(int, int) {}

}  // namespace platform

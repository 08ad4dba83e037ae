// The page's loading words: the page shows the share done under the bar (page.js).
#include "platform/window/loading_note.h"

extern "C" void web_loading_progress(int done, int total);

namespace platform {

void noteLoadingProgress(int done, int total) { web_loading_progress(done, total); }

}  // namespace platform

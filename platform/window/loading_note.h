// How far the show's loading has come, for a window system that says so in words beside the
// loading bar (a page, whose visitor sees the words and a percentage under the bar). The
// desktop windows show the bar alone.
#pragma once

namespace platform {

// `done` of `total` loading steps are finished; called after each step.
void noteLoadingProgress(int done, int total);

}  // namespace platform

// Idle work in a page: slices run in turn whenever the program waits for the browser (see
// platform/window/web_page.h), each with a share of the wait's budget.
#include <emscripten/emscripten.h>

#include <vector>

#include "platform/os/idle_work.h"
#include "platform/window/web_page.h"

namespace platform {
namespace {

std::vector<IdleWork>& jobs() {
  static auto* all = new std::vector<IdleWork>;  // until the process ends
  return *all;
}

}  // namespace

bool addIdleWork(IdleWork work) {
  jobs().push_back(work);
  return true;
}

namespace web {

void runIdleWork(double budgetMilliseconds) {
  std::vector<IdleWork>& all = jobs();
  const double end = emscripten_get_now() + budgetMilliseconds;
  // Every job gets its turn, each with an even share of what is left: a short job (handing sound
  // to the browser) never waits behind a long one (the song's render).
  for (std::size_t i = 0; i < all.size();) {
    const double share = (end - emscripten_get_now()) / static_cast<double>(all.size() - i);
    if (all[i](share > 0 ? share : 0)) {
      ++i;
    } else {
      all.erase(all.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }
}

bool idleWorkWaiting() { return !jobs().empty(); }

}  // namespace web
}  // namespace platform

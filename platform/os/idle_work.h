// Work done while the program waits for its window system: for a picture to be shown, for a
// message in a dialog's loop. A platform without threads (a web page, which has none without
// cross-origin isolation) runs long jobs this way, in slices; the desktop systems run them on
// threads and take no idle work.
#pragma once

namespace platform {

// One slice of a job, of at most about budgetMilliseconds; false once the job is done (it is
// then dropped).
using IdleWork = bool (*)(double budgetMilliseconds);

// Adds the job to those run while the program waits. False where the platform gives no idle
// time: the caller then needs a thread of its own.
bool addIdleWork(IdleWork work);

}  // namespace platform

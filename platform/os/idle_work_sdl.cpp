// The desktop window systems run no idle work: the programs have threads for their long jobs.
#include "platform/os/idle_work.h"

namespace platform {

bool addIdleWork(IdleWork) { return false; }

}  // namespace platform

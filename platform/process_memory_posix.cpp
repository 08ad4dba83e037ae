// Peak memory on POSIX systems: getrusage's ru_maxrss, which Linux counts in KiB.
#include <sys/resource.h>

#include "platform/process_memory.h"

namespace platform {

double peakResidentMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024.0;
}

}  // namespace platform

// Process figures on POSIX systems: getrusage's ru_maxrss (Linux counts it in KiB) and
// getloadavg.
#include <sys/resource.h>

#include <cstdlib>

#include "platform/os/process_stats.h"

namespace platform {

double peakResidentMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024.0;
}

double loadAverage() {
  double load[1] = {};
  return getloadavg(load, 1) == 1 ? load[0] : -1.0;
}

}  // namespace platform

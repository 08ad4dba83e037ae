// Process figures on Windows: the peak working set. Windows keeps no load average.
#include <windows.h>
#include <psapi.h>

#include "platform/os/process_stats.h"

namespace platform {

double peakResidentMegabytes() {
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) return 0.0;
  return counters.PeakWorkingSetSize / (1024.0 * 1024.0);
}

double loadAverage() { return -1.0; }

}  // namespace platform

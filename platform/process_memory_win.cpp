// Peak memory on Windows: the process's peak working set.
#include <windows.h>
#include <psapi.h>

#include "platform/process_memory.h"

namespace platform {

double peakResidentMegabytes() {
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) return 0.0;
  return counters.PeakWorkingSetSize / (1024.0 * 1024.0);
}

}  // namespace platform

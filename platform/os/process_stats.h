// Figures about this process and the machine, for benchmarks that print them.
#pragma once

namespace platform {

// The largest resident set (working set, on Windows) the process has had so far, in MiB.
double peakResidentMegabytes();

// The machine's load average over the last minute (runnable tasks), or -1 where the system
// keeps none (Windows).
double loadAverage();

}  // namespace platform

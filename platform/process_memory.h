// How much memory this process has used, for benchmarks that print it.
#pragma once

namespace platform {

// The largest resident set (working set, on Windows) the process has had so far, in MiB.
double peakResidentMegabytes();

}  // namespace platform

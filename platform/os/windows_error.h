// Windows error codes in words, for the Windows forms of the platform services.
#pragma once

#include <string>

namespace platform {

// The system's own words for a Windows error code (GetLastError()), without the trailing period
// and line break; "error <code>" when the system has none.
std::string windowsErrorText(unsigned long code);

}  // namespace platform

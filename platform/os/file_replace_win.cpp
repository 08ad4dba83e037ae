// The Windows part of file replacement. rename() refuses to move onto an existing file there;
// MoveFileEx with MOVEFILE_REPLACE_EXISTING replaces it in one step. Names are taken in the
// same (ANSI) code page as the C library's fopen, which writes the temporaries.
#include "platform/os/file_replace.h"
#include "platform/os/windows_error.h"

#include <windows.h>

#include <system_error>

namespace platform {

long currentProcessId() { return static_cast<long>(GetCurrentProcessId()); }

bool processIsRunning(long processId) {
  if (processId <= 0) return false;
  HANDLE process =
      OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(processId));
  // Refused access means the process exists, owned by someone else.
  if (process == nullptr) return GetLastError() == ERROR_ACCESS_DENIED;
  DWORD exitCode = 0;
  const bool running = GetExitCodeProcess(process, &exitCode) && exitCode == STILL_ACTIVE;
  CloseHandle(process);
  return running;
}

std::string replaceFile(const std::string& from, const std::string& to) {
  if (MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return "";
  }
  return "cannot replace " + to + ": " + windowsErrorText(GetLastError());
}

std::string systemErrorText(int errorNumber) {
  return std::generic_category().message(errorNumber);
}

}  // namespace platform

// The Windows part of file replacement. rename() refuses to move onto an existing file there;
// ReplaceFile swaps a complete file in for an existing one and keeps that one's attributes and
// access rights, MoveFileEx names a file that had no predecessor. FlushFileBuffers pushes the
// data to the disk. Names are taken in the same (ANSI) code page as the C library's fopen, which
// writes the temporaries.
#include "platform/os/file_replace.h"
#include "platform/os/windows_error.h"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>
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
  if (GetFileAttributesA(to.c_str()) != INVALID_FILE_ATTRIBUTES) {
    if (ReplaceFileA(to.c_str(), from.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr,
                     nullptr)) {
      return "";
    }
    const DWORD error = GetLastError();
    // The old file vanished meanwhile: there is nothing left to keep, name the new one.
    if (error != ERROR_FILE_NOT_FOUND) return windowsErrorText(error);
  }
  if (MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return "";
  }
  return windowsErrorText(GetLastError());
}

// ReplaceFile keeps the old file's attributes and access rights with its name.
void copyPermissions(const std::string&, const std::string&) {}

std::string syncToDisk(const std::string& path) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return windowsErrorText(GetLastError());
  const bool flushed = FlushFileBuffers(file) != 0;
  const DWORD error = GetLastError();
  CloseHandle(file);
  return flushed ? "" : windowsErrorText(error);
}

std::FILE* createNewFile(const std::string& path) {
  const int descriptor =
      _open(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
  if (descriptor < 0) return nullptr;
  std::FILE* file = _fdopen(descriptor, "wb");
  if (file == nullptr) {
    const int error = errno;
    _close(descriptor);
    errno = error;
  }
  return file;
}

int writeAccessError(const std::string& path) {
  return _access(path.c_str(), 2) == 0 ? 0 : errno;
}

std::string systemErrorText(int errorNumber) {
  return std::generic_category().message(errorNumber);
}

}  // namespace platform

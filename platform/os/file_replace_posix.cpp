// The POSIX part of file replacement: rename(2) replaces the target in one step when both names
// lie in the same file system, which a temporary beside its target always does.
#include "platform/os/file_replace.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <system_error>

namespace platform {

long currentProcessId() { return static_cast<long>(getpid()); }

bool processIsRunning(long processId) {
  if (processId <= 0) return false;
  // Signal 0 only asks whether the process exists; EPERM means it does, owned by someone else.
  return kill(static_cast<pid_t>(processId), 0) == 0 || errno == EPERM;
}

std::string replaceFile(const std::string& from, const std::string& to) {
  if (std::rename(from.c_str(), to.c_str()) == 0) return "";
  return "cannot replace " + to + ": " + systemErrorText(errno);
}

std::string systemErrorText(int errorNumber) {
  return std::generic_category().message(errorNumber);
}

}  // namespace platform

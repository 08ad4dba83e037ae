// The POSIX part of file replacement: rename(2) replaces the target in one step when both names
// lie in the same file system, which a temporary beside its target always does; fsync(2) on the
// file and then on its folder makes the new contents and the new name last.
#include "platform/os/file_replace.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace platform {
namespace {

// Best effort: a folder that cannot be synced (some network file systems) still took the rename.
void syncFolderOf(const std::string& path) {
  const std::filesystem::path parent = std::filesystem::path(path).parent_path();
  const char* folder = parent.empty() ? "." : parent.c_str();
  const int descriptor = ::open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0) return;
  fsync(descriptor);
  ::close(descriptor);
}

}  // namespace

long currentProcessId() { return static_cast<long>(getpid()); }

bool processIsRunning(long processId) {
  if (processId <= 0) return false;
  // Signal 0 only asks whether the process exists; EPERM means it does, owned by someone else.
  return kill(static_cast<pid_t>(processId), 0) == 0 || errno == EPERM;
}

std::string replaceFile(const std::string& from, const std::string& to) {
  if (std::rename(from.c_str(), to.c_str()) != 0) return systemErrorText(errno);
  syncFolderOf(to);
  return "";
}

void copyPermissions(const std::string& from, const std::string& to) {
  struct stat old = {};
  if (stat(from.c_str(), &old) != 0) return;
  // The owner first: changing it clears set-id bits, which the mode then restores. Only root may
  // give a file away; for anyone else this keeps at most the group, or fails harmlessly.
  if (chown(to.c_str(), old.st_uid, old.st_gid) != 0) {
    if (chown(to.c_str(), static_cast<uid_t>(-1), old.st_gid) != 0) {
      // The new file stays ours: set-id bits would then mean something else, so they go.
      old.st_mode &= ~static_cast<mode_t>(S_ISUID | S_ISGID);
    }
  }
  chmod(to.c_str(), old.st_mode & 07777);
}

std::string syncToDisk(const std::string& path) {
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) return systemErrorText(errno);
  const bool synced = fsync(descriptor) == 0;
  const int error = errno;
  ::close(descriptor);
  return synced ? "" : systemErrorText(error);
}

std::FILE* createNewFile(const std::string& path) {
  const int descriptor =
      ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (descriptor < 0) return nullptr;
  std::FILE* file = fdopen(descriptor, "wb");
  if (file == nullptr) {
    const int error = errno;
    ::close(descriptor);
    errno = error;
  }
  return file;
}

int writeAccessError(const std::string& path) {
  return access(path.c_str(), W_OK) == 0 ? 0 : errno;
}

std::string systemErrorText(int errorNumber) {
  return std::generic_category().message(errorNumber);
}

}  // namespace platform

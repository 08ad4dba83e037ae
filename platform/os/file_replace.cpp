// Writing through a temporary name, on top of the operating system's few pieces
// (file_replace_posix.cpp or file_replace_win.cpp). Only the standard library is used here.
#include "platform/os/file_replace.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace platform {
namespace {

namespace fs = std::filesystem;

constexpr const char* kTemporaryMark = ".part-";
constexpr std::size_t kSealDigits = 12;  // hexadecimal digits: 48 bits of the check value
constexpr int kMostLinksFollowed = 40;   // as the kernel's own limit for a path

// errno after a failed library call, never 0: a reason must always be given.
int lastError() { return errno != 0 ? errno : EIO; }

// The check value that marks a temporary as ours: FNV-1a over what its name says.
std::string sealOf(const std::string& ownName, long processId, const std::string& role) {
  std::uint64_t hash = 14695981039346656037ull;
  const std::string text =
      "vantor temporary\n" + ownName + "\n" + std::to_string(processId) + "\n" + role;
  for (const unsigned char c : text) {
    hash ^= c;
    hash *= 1099511628211ull;
  }
  static const char kDigits[] = "0123456789abcdef";
  std::string seal(kSealDigits, '0');
  for (std::size_t i = 0; i < kSealDigits; ++i) seal[i] = kDigits[(hash >> (4 * i)) & 15];
  return seal;
}

bool allDigits(const std::string& text, const char* digits) {
  return !text.empty() && text.find_first_not_of(digits) == std::string::npos;
}

// The process id of a temporary of ours named `name` ("<own>.part-<id>-<seal>[-<role>]"), or 0
// when the name is not one: any part missing, or a seal that does not match.
long processIdOfTemporary(const std::string& name) {
  for (std::size_t mark = name.find(kTemporaryMark); mark != std::string::npos;
       mark = name.find(kTemporaryMark, mark + 1)) {
    const std::string ownName = name.substr(0, mark);
    const std::string rest = name.substr(mark + std::string(kTemporaryMark).size());
    const std::size_t idEnd = rest.find('-');
    if (ownName.empty() || idEnd == std::string::npos || idEnd > 9) continue;
    const std::string id = rest.substr(0, idEnd);
    const std::string seal = rest.substr(idEnd + 1, kSealDigits);
    std::string role;
    if (rest.size() > idEnd + 1 + kSealDigits) {
      if (rest[idEnd + 1 + kSealDigits] != '-') continue;
      role = rest.substr(idEnd + 2 + kSealDigits);
      if (!allDigits(role, "abcdefghijklmnopqrstuvwxyz")) continue;
    }
    if (!allDigits(id, "0123456789") || seal.size() != kSealDigits) continue;
    const long processId = std::strtol(id.c_str(), nullptr, 10);
    if (processId > 0 && seal == sealOf(ownName, processId, role)) return processId;
  }
  return 0;
}

std::string refusal(const char* doing, const std::string& path, int errorNumber) {
  return std::string("cannot ") + doing + " " + path + ": " + systemErrorText(errorNumber);
}

// Creates the temporary; a leftover of the same name (this process id, so ours) goes first.
std::FILE* createTemporary(const std::string& temporary) {
  errno = 0;
  std::FILE* file = createNewFile(temporary);
  if (file == nullptr && errno == EEXIST) {
    removeFileQuietly(temporary);
    errno = 0;
    file = createNewFile(temporary);
  }
  return file;
}

// "" when the existing file may be replaced (or there is none): not a folder, writable by us.
std::string checkExisting(const std::string& userPath, const std::string& target) {
  std::error_code error;
  const fs::file_status status = fs::status(target, error);
  if (!fs::exists(status)) return "";
  if (fs::is_directory(status)) return refusal("create", userPath, EISDIR);
  if (const int denied = writeAccessError(target); denied != 0) {
    return refusal("replace", userPath, denied);
  }
  return "";
}

}  // namespace

OutputTarget resolveOutput(const std::string& path) {
  OutputTarget target;
  target.path = path;
  if (path.empty()) {
    target.error = "cannot create a file without a name";
    return target;
  }
  std::error_code error;
  // A device or FIFO is opened by the name given: the system resolves names such as /dev/stdout,
  // whose link text ("pipe:[4711]") is no path.
  const fs::file_status final = fs::status(path, error);
  if (fs::exists(final) && !fs::is_regular_file(final) && !fs::is_directory(final)) {
    target.inPlace = true;
    return target;
  }
  fs::path current(path);
  for (int links = 0;; ++links) {
    if (!fs::is_symlink(fs::symlink_status(current, error))) break;
    if (links == kMostLinksFollowed) {
      target.error = refusal("create", path, ELOOP);
      return target;
    }
    const fs::path next = fs::read_symlink(current, error);
    if (error) {
      target.error = refusal("create", path, error.value());
      return target;
    }
    current = next.is_absolute() ? next : current.parent_path() / next;
  }
  target.path = current.string();
  return target;
}

std::string temporaryNameFor(const std::string& path, const std::string& role,
                             long ofProcess) {
  const long processId = ofProcess != 0 ? ofProcess : currentProcessId();
  const std::string ownName = fs::path(path).filename().string();
  std::string name = path + kTemporaryMark + std::to_string(processId) + "-" +
                     sealOf(ownName, processId, role);
  if (!role.empty()) name += "-" + role;
  return name;
}

std::string checkCreatable(const std::string& path) {
  const OutputTarget target = resolveOutput(path);
  if (!target.error.empty()) return target.error;
  if (std::string problem = checkExisting(path, target.path); !problem.empty()) return problem;
  if (target.inPlace) return "";
  const std::string probe = temporaryNameFor(target.path, "check");
  std::FILE* file = createTemporary(probe);
  if (file == nullptr) return refusal("create", path, lastError());
  std::fclose(file);
  removeFileQuietly(probe);
  return "";
}

void removeFileQuietly(const std::string& path) {
  std::error_code ignored;
  fs::remove(path, ignored);
}

void removeStaleTemporaries(const std::string& folder) {
  std::error_code error;
  fs::directory_iterator entries(folder.empty() ? fs::path(".") : fs::path(folder), error);
  if (error) return;
  for (; entries != fs::directory_iterator(); entries.increment(error)) {
    if (error) return;
    const long owner = processIdOfTemporary(entries->path().filename().string());
    if (owner == 0 || owner == currentProcessId() || processIsRunning(owner)) continue;
    std::error_code ignored;
    // Never through a link: what it points to is not ours.
    if (fs::is_regular_file(entries->symlink_status(ignored))) fs::remove(entries->path(), ignored);
  }
}

std::string commitTemporary(const std::string& temporary, const std::string& path) {
  const OutputTarget target = resolveOutput(path);
  std::string problem = target.error;
  if (problem.empty()) problem = checkExisting(path, target.path);
  if (problem.empty()) {
    std::error_code error;
    if (fs::exists(target.path, error)) copyPermissions(target.path, temporary);
    if (std::string reason = syncToDisk(temporary); !reason.empty()) {
      problem = "cannot write " + path + ": " + reason;
    } else if (std::string reason = replaceFile(temporary, target.path); !reason.empty()) {
      problem = "cannot replace " + path + ": " + reason;
    }
  }
  if (!problem.empty()) removeFileQuietly(temporary);
  return problem;
}

ReplacingFile::~ReplacingFile() { abandon(); }

bool ReplacingFile::fail(const char* doing, int errorNumber) {
  error_ = refusal(doing, path_, errorNumber);
  abandon();
  return false;
}

bool ReplacingFile::open(const std::string& path) {
  abandon();
  path_ = path;
  error_.clear();
  inPlace_ = false;
  position_ = 0;
  const OutputTarget target = resolveOutput(path);
  if (!target.error.empty()) {
    error_ = target.error;
    return false;
  }
  target_ = target.path;
  if (std::string problem = checkExisting(path, target_); !problem.empty()) {
    error_ = problem;
    return false;
  }
  errno = 0;
  if (target.inPlace) {
    file_ = std::fopen(target_.c_str(), "wb");
    if (file_ == nullptr) return fail("write", lastError());
    inPlace_ = true;
    return true;
  }
  const std::string temporary = temporaryNameFor(target_);
  file_ = createTemporary(temporary);
  if (file_ == nullptr) return fail("create", lastError());
  temporary_ = temporary;
  return true;
}

bool ReplacingFile::write(const void* data, std::size_t size) {
  if (file_ == nullptr) return false;
  errno = 0;
  if (std::fwrite(data, 1, size, file_) != size) return fail("write", lastError());
  position_ += size;
  return true;
}

bool ReplacingFile::writeAt(std::size_t position, const void* data, std::size_t size) {
  if (file_ == nullptr) return false;
  if (inPlace_) {
    // A stream goes one way: what was sent cannot be written over.
    if (position != position_) return fail("write", ESPIPE);
    return write(data, size);
  }
  errno = 0;
  if (std::fseek(file_, static_cast<long>(position), SEEK_SET) != 0) {
    return fail("write", lastError());
  }
  position_ = position;
  return write(data, size);
}

bool ReplacingFile::commit() {
  if (file_ == nullptr) return false;
  errno = 0;
  // A full disk often shows only here, when the last buffered bytes go out.
  const bool flushed = std::fflush(file_) == 0;
  const int flushError = lastError();
  const bool closed = std::fclose(file_) == 0;
  const int closeError = lastError();
  file_ = nullptr;
  if (!flushed || !closed) return fail("write", !flushed ? flushError : closeError);
  if (inPlace_) return true;
  const std::string temporary = temporary_;
  temporary_.clear();
  error_ = commitTemporary(temporary, path_);
  return error_.empty();
}

void ReplacingFile::abandon() {
  if (file_ != nullptr) {
    std::fclose(file_);
    file_ = nullptr;
  }
  if (!temporary_.empty()) {
    removeFileQuietly(temporary_);
    temporary_.clear();
  }
}

std::string writeWholeFile(const std::string& path, const void* data, std::size_t size) {
  ReplacingFile file;
  if (!file.open(path) || !file.write(data, size) || !file.commit()) return file.error();
  return "";
}

bool sameFile(const std::string& a, const std::string& b) {
  std::error_code errorA, errorB;
  if (fs::equivalent(a, b, errorA)) return true;
  // Names of files not made yet: compared as the paths they would be created at.
  const fs::path fullA = fs::weakly_canonical(fs::absolute(resolveOutput(a).path, errorA), errorA);
  const fs::path fullB = fs::weakly_canonical(fs::absolute(resolveOutput(b).path, errorB), errorB);
  return !errorA && !errorB && fullA == fullB;
}

}  // namespace platform

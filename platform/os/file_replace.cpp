// Writing through a temporary name, on top of the operating system's few pieces
// (file_replace_posix.cpp or file_replace_win.cpp). Only the standard library is used here.
#include "platform/os/file_replace.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace platform {
namespace {

namespace fs = std::filesystem;

constexpr const char* kTemporaryMark = ".part-";

// errno after a failed library call, never 0: a reason must always be given.
int lastError() { return errno != 0 ? errno : EIO; }

// The process id in a temporary name "<name>.part-<id>[-<role>]", or 0 when the name is not one.
long processIdInTemporaryName(const std::string& name, const std::string& ownName) {
  const std::string prefix = ownName + kTemporaryMark;
  if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return 0;
  long id = 0;
  std::size_t at = prefix.size();
  for (; at < name.size() && name[at] >= '0' && name[at] <= '9'; ++at) {
    if (id > 100000000) return 0;
    id = id * 10 + (name[at] - '0');
  }
  if (at == prefix.size() || (at < name.size() && name[at] != '-')) return 0;
  return id;
}

}  // namespace

std::string temporaryNameFor(const std::string& path, const std::string& role) {
  std::string name = path + kTemporaryMark + std::to_string(currentProcessId());
  if (!role.empty()) name += "-" + role;
  return name;
}

std::string checkCreatable(const std::string& path) {
  if (path.empty()) return "cannot create a file without a name";
  std::error_code error;
  if (fs::is_directory(path, error)) return "cannot create " + path + ": " + systemErrorText(EISDIR);
  const std::string probe = temporaryNameFor(path, "check");
  errno = 0;
  std::FILE* file = std::fopen(probe.c_str(), "wb");
  if (file == nullptr) return "cannot create " + path + ": " + systemErrorText(lastError());
  std::fclose(file);
  removeFileQuietly(probe);
  return "";
}

void removeFileQuietly(const std::string& path) {
  std::error_code ignored;
  fs::remove(path, ignored);
}

void removeStaleTemporaries(const std::string& path) {
  const fs::path target(path);
  const std::string ownName = target.filename().string();
  if (ownName.empty()) return;
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  std::error_code error;
  fs::directory_iterator entries(folder, error);
  if (error) return;
  for (; entries != fs::directory_iterator(); entries.increment(error)) {
    if (error) return;
    const long owner = processIdInTemporaryName(entries->path().filename().string(), ownName);
    if (owner == 0 || owner == currentProcessId() || processIsRunning(owner)) continue;
    std::error_code ignored;
    if (entries->is_regular_file(ignored)) fs::remove(entries->path(), ignored);
  }
}

ReplacingFile::~ReplacingFile() { abandon(); }

bool ReplacingFile::fail(const char* doing, int errorNumber) {
  error_ = std::string("cannot ") + doing + " " + path_ + ": " + systemErrorText(errorNumber);
  abandon();
  return false;
}

bool ReplacingFile::open(const std::string& path) {
  abandon();
  path_ = path;
  error_.clear();
  removeStaleTemporaries(path);
  std::error_code ignored;
  if (fs::is_directory(path, ignored)) return fail("create", EISDIR);
  temporary_ = temporaryNameFor(path);
  errno = 0;
  file_ = std::fopen(temporary_.c_str(), "wb");
  if (file_ == nullptr) return fail("create", lastError());
  return true;
}

bool ReplacingFile::write(const void* data, std::size_t size) {
  if (file_ == nullptr) return false;
  errno = 0;
  if (std::fwrite(data, 1, size, file_) != size) return fail("write", lastError());
  return true;
}

bool ReplacingFile::writeAt(std::size_t position, const void* data, std::size_t size) {
  if (file_ == nullptr) return false;
  errno = 0;
  if (std::fseek(file_, static_cast<long>(position), SEEK_SET) != 0) {
    return fail("write", lastError());
  }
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
  const std::string replaced = replaceFile(temporary_, path_);
  if (!replaced.empty()) {
    error_ = replaced;
    removeFileQuietly(temporary_);
    temporary_.clear();
    return false;
  }
  temporary_.clear();
  return true;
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

}  // namespace platform

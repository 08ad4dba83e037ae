// Files written whole or not at all. A file is written under a temporary name in its own folder
// and moved over its real name in one step only once it is complete, so an interrupt, a full disk
// or any other failure leaves the file that was there before (or none), never a half-written one.
//
// Temporary names are "<name>.part-<process id>" ("song.wav.part-4711"), or
// "<name>.part-<process id>-<role>" for a helper file that belongs to the same output
// ("clip.mp4.part-4711-sound"). A process that is killed outright cannot remove its temporaries;
// the next run that writes the same name removes those whose process no longer runs.
//
// Messages name the user's file and the operating system's reason.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

namespace platform {

// --- The operating system's part (file_replace_posix.cpp, file_replace_win.cpp) -------------

// This process's id, as it appears in temporary names.
long currentProcessId();

// True when a process of that id runs now (possibly another program that got the id later).
bool processIsRunning(long processId);

// Moves `from` over `to` in one step, replacing a file already there; both in the same folder.
// "" or "cannot replace <to>: <reason>".
std::string replaceFile(const std::string& from, const std::string& to);

// The operating system's text for an error number (errno), e.g. "Permission denied".
std::string systemErrorText(int errorNumber);

// --- Built on those (file_replace.cpp) -------------------------------------------------------

// The temporary name under which this process writes `path`; role "" for the file itself.
std::string temporaryNameFor(const std::string& path, const std::string& role = "");

// "" when `path` can be written: its folder exists and takes new files, and `path` is not a
// folder. Otherwise "cannot create <path>: <reason>". Tried by creating and removing the
// temporary file that writing will use, which answers for permissions, read-only mounts and
// everything else exactly as the real write will.
std::string checkCreatable(const std::string& path);

// Removes the file if it exists; says nothing either way.
void removeFileQuietly(const std::string& path);

// Removes the temporaries of `path` (any role) left by processes that no longer run.
void removeStaleTemporaries(const std::string& path);

// One file written through its temporary name.
class ReplacingFile {
 public:
  ReplacingFile() = default;
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;
  // An unfinished file is abandoned: the temporary goes, the old file stays.
  ~ReplacingFile();

  // Creates the temporary file (after removing stale ones of the same name). False with error().
  bool open(const std::string& path);
  // Appends bytes. False with error() (the file is then abandoned).
  bool write(const void* data, std::size_t size);
  // Writes bytes at offset `position` from the start, e.g. a header whose sizes are known last;
  // later writes go on from there.
  bool writeAt(std::size_t position, const void* data, std::size_t size);
  // Closes the temporary and moves it over the real name. False with error().
  bool commit();
  // Closes and removes the temporary; the old file stays. Nothing when nothing is open.
  void abandon();

  bool isOpen() const { return file_ != nullptr; }
  const std::string& path() const { return path_; }
  const std::string& temporaryPath() const { return temporary_; }
  // What went wrong, naming the file and the reason.
  const std::string& error() const { return error_; }

 private:
  bool fail(const char* doing, int errorNumber);

  std::FILE* file_ = nullptr;
  std::string path_;
  std::string temporary_;
  std::string error_;
};

// Writes `size` bytes as the whole of `path` through a ReplacingFile. "" or what went wrong.
std::string writeWholeFile(const std::string& path, const void* data, std::size_t size);

}  // namespace platform

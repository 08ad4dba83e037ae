// Files written whole or not at all. A file is written under a temporary name in its own folder,
// flushed to the disk, given the old file's permissions and moved over its real name in one step
// only once it is complete, so an interrupt, a full disk or any other failure leaves the file
// that was there before (or none), never a half-written one.
//
// What is not a plain file is never replaced: a symbolic link is followed and the file it names
// is written (the link stays a link); a device or a FIFO is written in place, as any program
// that writes to it would (no temporary, no rename). A file the user may not write (read-only)
// is refused, as writing it in place would be.
//
// Temporary names are "<name>.part-<process id>-<seal>" ("song.wav.part-4711-3f09a2c4e15b"), or
// "<name>.part-<process id>-<seal>-<role>" for a helper file that belongs to the same output
// ("clip.mp4.part-4711-9b27e0d1c6a4-sound"). The seal is a check value of the name, the process
// id and the role: a file whose seal does not match was not made by these programs, and is never
// removed. A process that is killed outright cannot remove its temporaries; the next run that
// writes into the same folder removes those whose process no longer runs.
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

// Moves `from` over `to` in one step, replacing a file already there (keeping, where the system
// keeps them with the file, its attributes); both in the same folder. "" or
// "cannot replace <to>: <reason>".
std::string replaceFile(const std::string& from, const std::string& to);

// Gives `to` the permission bits (and, where allowed, the owner) of the existing file `from`.
void copyPermissions(const std::string& from, const std::string& to);

// Pushes a closed file's data to the disk, so that a crash or power loss after the rename finds
// the new contents, not an empty file. "" or the reason.
std::string syncToDisk(const std::string& path);

// Creates a new file for writing; fails (errno EEXIST) rather than open anything already there,
// a symbolic link included. Null with errno on failure.
std::FILE* createNewFile(const std::string& path);

// 0 when this process may write the existing file, otherwise the reason as an errno value.
int writeAccessError(const std::string& path);

// The operating system's text for an error number (errno), e.g. "Permission denied".
std::string systemErrorText(int errorNumber);

// --- Built on those (file_replace.cpp) -------------------------------------------------------

// Where writing `path` lands: symbolic links followed (a link to a file not yet there gives that
// file's name), and how it is written.
struct OutputTarget {
  std::string path;      // the file written: `path` itself, or what its links lead to
  bool inPlace = false;  // a device or FIFO: written straight, never replaced
  std::string error;     // "" or "cannot create <path>: <reason>" (a loop of links, ...)
};
OutputTarget resolveOutput(const std::string& path);

// The temporary name under which this process (or the process of that id) writes `path`; role
// "" for the file itself.
std::string temporaryNameFor(const std::string& path, const std::string& role = "",
                             long processId = 0);

// "" when `path` can be written: its folder exists and takes new files, it is no folder and, if
// it exists, this process may write it. Otherwise "cannot create <path>: <reason>" or "cannot
// replace <path>: <reason>". A new file is tried by creating and removing the temporary that
// writing will use, which answers for permissions, read-only mounts and everything else exactly
// as the real write will. A device or FIFO is only checked for permission (opening a FIFO waits
// for a reader).
std::string checkCreatable(const std::string& path);

// Removes the file if it exists; says nothing either way.
void removeFileQuietly(const std::string& path);

// Removes the temporaries in `folder` ("" for the working folder) that these programs left when
// their process was killed: only files whose seal matches and whose process no longer runs.
// One listing of the folder, however many files it holds.
void removeStaleTemporaries(const std::string& folder);

// Moves a complete temporary (closed) over `path`: the old file's permissions, the data on the
// disk, then the rename. The temporary is removed on failure. "" or what went wrong.
std::string commitTemporary(const std::string& temporary, const std::string& path);

// One file written through its temporary name (or in place, for a device or FIFO).
class ReplacingFile {
 public:
  ReplacingFile() = default;
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;
  // An unfinished file is abandoned: the temporary goes, the old file stays.
  ~ReplacingFile();

  // Creates the temporary file. False with error().
  bool open(const std::string& path);
  // Appends bytes. False with error() (the file is then abandoned).
  bool write(const void* data, std::size_t size);
  // Writes bytes at offset `position` from the start, e.g. a header whose sizes are known last;
  // later writes go on from there. A device or FIFO cannot go back: only the current position
  // is taken there.
  bool writeAt(std::size_t position, const void* data, std::size_t size);
  // Closes the temporary and moves it over the real name. False with error().
  bool commit();
  // Closes and removes the temporary; the old file stays. Nothing when nothing is open.
  void abandon();

  bool isOpen() const { return file_ != nullptr; }
  // True when the file is a device or FIFO written in place.
  bool inPlace() const { return inPlace_; }
  const std::string& path() const { return path_; }
  const std::string& temporaryPath() const { return temporary_; }
  // What went wrong, naming the file and the reason.
  const std::string& error() const { return error_; }

 private:
  bool fail(const char* doing, int errorNumber);

  std::FILE* file_ = nullptr;
  std::string path_;    // as the user named it
  std::string target_;  // the file replaced (links followed)
  std::string temporary_;
  bool inPlace_ = false;
  std::size_t position_ = 0;  // bytes written so far (in place)
  std::string error_;
};

// Writes `size` bytes as the whole of `path` through a ReplacingFile. "" or what went wrong.
std::string writeWholeFile(const std::string& path, const void* data, std::size_t size);

// True when the two names lead to the same file (links and "." or ".." followed), whether or
// not it exists yet.
bool sameFile(const std::string& a, const std::string& b);

}  // namespace platform

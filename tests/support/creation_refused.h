// What the system itself says when a file cannot be created, for tests that check that our
// messages carry the system's reason.
#pragma once

#include <cerrno>
#include <cstdio>
#include <string>

#include "platform/os/file_replace.h"

// The system's own reason for refusing to create `path`: through a plain file POSIX says "Not a
// directory", Windows "No such file or directory". "(it was created)" when nothing refused it.
inline std::string systemReasonForCreating(const std::string& path) {
  errno = 0;
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file != nullptr) {
    std::fclose(file);
    std::remove(path.c_str());
    return "(it was created)";
  }
  return platform::systemErrorText(errno);
}

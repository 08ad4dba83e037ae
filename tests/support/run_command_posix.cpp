// Test support: commands through /bin/sh on POSIX systems.
#include <sys/wait.h>

#include <cstdio>

#include "tests/support/run_command.h"

namespace testing_support {

CommandResult runCommand(const std::string& command) {
  CommandResult result;
  // Appending 2>&1 makes the shell send standard error into the same pipe.
  std::FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return result;
  char buffer[4096];
  // Reads until fread returns 0, at the end of the output or on an error.
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
    result.output.append(buffer, n);
  }
  const int status = pclose(pipe);
  // Only a normal exit yields its code; a child ended by a signal gives -1.
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

std::string builtProgramFile(const std::string& name) {
  return std::string(INTRO_BUILD_DIR) + "/" + name;
}

std::string builtProgram(const std::string& name) { return builtProgramFile(name); }

std::string withoutDisplay(const std::string& command) {
  return "env -u DISPLAY -u WAYLAND_DISPLAY " + command;
}

std::string inFolder(const std::string& folder, const std::string& command) {
  // The single quotes keep a folder with spaces as one word, and && runs the command only if cd
  // succeeded.
  return "cd '" + folder + "' && " + command;
}

}  // namespace testing_support

// Test support: commands through cmd.exe on Windows. The exit status that _pclose returns is
// the program's exit code itself.
#include <cstdio>
#include <filesystem>

#include "tests/support/run_command.h"

namespace testing_support {

CommandResult runCommand(const std::string& command) {
  CommandResult result;
  // cmd.exe /c drops the first and the last quote of a line that has more than two: an outer
  // pair keeps a quoted program path whole.
  std::FILE* pipe = _popen(("\"" + command + " 2>&1\"").c_str(), "r");
  if (pipe == nullptr) return result;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
    result.output.append(buffer, n);
  }
  result.exitCode = _pclose(pipe);
  return result;
}

std::string builtProgramFile(const std::string& name) {
  std::filesystem::path path = std::filesystem::path(INTRO_BUILD_DIR) / (name + ".exe");
  return path.make_preferred().string();
}

// cmd.exe takes a program path with backslashes only, quoted when it holds spaces.
std::string builtProgram(const std::string& name) { return "\"" + builtProgramFile(name) + "\""; }

std::string withoutDisplay(const std::string& command) { return command; }

std::string inFolder(const std::string& folder, const std::string& command) {
  return "cd /d \"" + folder + "\" && " + command;
}

}  // namespace testing_support

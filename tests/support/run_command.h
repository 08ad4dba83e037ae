// Test support: running one of the built programs (or any command) through the system's shell,
// with standard output and error caught together.
#pragma once

#include <string>

namespace testing_support {

struct CommandResult {
  int exitCode = -1;   // -1 when the command did not exit by itself (or never started)
  std::string output;  // standard output and standard error together
};

// Runs the command line through the system's shell.
CommandResult runCommand(const std::string& command);

// The file of a program built beside the tests ("intro_song" -> ".../intro_song[.exe]").
std::string builtProgramFile(const std::string& name);

// The same program as the shell takes it at the start of a command line.
std::string builtProgram(const std::string& name);

// The command run as on a machine without any display, so that its hidden window cannot show up
// among a shared display's windows. Where windows always have a desktop, the command as it is.
std::string withoutDisplay(const std::string& command);

// The command run with `folder` as its working folder.
std::string inFolder(const std::string& folder, const std::string& command);

}  // namespace testing_support

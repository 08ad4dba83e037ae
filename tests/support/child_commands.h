// Test support: the command lines that the child-process tests give the system, in the form of
// each system's shell (child_commands_posix.cpp, child_commands_win.cpp).
#pragma once

#include <string>
#include <vector>

namespace testing_support {

// Copies its standard input into the file `output`, then exits with code 3.
std::vector<std::string> copyInputThenExit3(const std::string& output);

// Exits with code 0 at once, without reading its input.
std::vector<std::string> exitAtOnce();

}  // namespace testing_support

// The child-process tests' command lines for cmd, the Windows shell.
#include "tests/support/child_commands.h"

namespace testing_support {

// cmd's own "more" copies its input; "exit 3" then sets the exit code.
std::vector<std::string> copyInputThenExit3(const std::string& output) {
  return {"cmd", "/c", "more > " + output + " & exit 3"};
}

std::vector<std::string> exitAtOnce() { return {"cmd", "/c", "exit 0"}; }

}  // namespace testing_support

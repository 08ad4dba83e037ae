// The child-process tests' command lines for a POSIX shell.
#include "tests/support/child_commands.h"

namespace testing_support {

std::vector<std::string> copyInputThenExit3(const std::string& output) {
  return {"sh", "-c", "cat > \"$0\"; exit 3", output};
}

std::vector<std::string> exitAtOnce() { return {"true"}; }

}  // namespace testing_support

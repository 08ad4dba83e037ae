// Child processes on every system: a helper program fed through a pipe reports its exit code,
// and failures (a missing program, a child that ends before reading) are reported, not fatal.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/os/child_process.h"
#include "tests/support/child_commands.h"

namespace {

namespace fs = std::filesystem;

TEST(ChildProcess, AChildReadsItsInputAndReportsItsExitCode) {
  const fs::path output = fs::path(::testing::TempDir()) / "child_process_copy.txt";
  fs::remove(output);
  platform::ChildProcess child;
  ASSERT_EQ(child.start(testing_support::copyInputThenExit3(output.string())), "");
  EXPECT_TRUE(child.running());
  const std::vector<char> data(300000, 'x');  // more than a pipe holds at once
  EXPECT_EQ(child.write(data.data(), data.size()), "");
  EXPECT_EQ(child.finish(), 3);
  EXPECT_FALSE(child.running());
  std::ifstream in(output, std::ios::binary);
  const std::string copied((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(std::count(copied.begin(), copied.end(), 'x'), 300000);
  in.close();
  fs::remove(output);
}

TEST(ChildProcess, FailuresAreReportedNotFatal) {
  platform::ChildProcess missing;
  EXPECT_NE(missing.start({"no-such-program-here"}), "");
  EXPECT_TRUE(missing.programMissing());
  EXPECT_FALSE(missing.running());
  EXPECT_EQ(missing.finish(), -1);

  // A child that has ended breaks the pipe: the write fails with a reason, we live on.
  platform::ChildProcess early;
  ASSERT_EQ(early.start(testing_support::exitAtOnce()), "");
  EXPECT_FALSE(early.programMissing());
  const std::vector<char> data(1 << 20, 'x');
  EXPECT_EQ(early.write(data.data(), data.size()), "Broken pipe");
  EXPECT_EQ(early.finish(), 0);
}

}  // namespace

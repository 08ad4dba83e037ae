// The intro_song tool's command line: help, clear refusals with exit code 2, and outputs that
// cannot be made refused with exit code 1 before anything is created.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/os/file_replace.h"

#include "tests/support/run_command.h"

namespace {

const std::string kTool = testing_support::builtProgram("intro_song");

using ToolRun = testing_support::CommandResult;

ToolRun run(const std::string& arguments) {
  return testing_support::runCommand(kTool + " " + arguments);
}

class IntroSong : public testing::Test {
 protected:
  void SetUp() override {
    // The build makes it before this test program; missing, it is a fault, not a reason to pass.
    ASSERT_TRUE(std::filesystem::exists(testing_support::builtProgramFile("intro_song")))
        << kTool << " is not built";
  }
};

TEST_F(IntroSong, HelpDescribesTheUsage) {
  // Help is given whatever else the line holds.
  for (const char* line : {"--help", "out.wav --help", "--loud -h"}) {
    SCOPED_TRACE(line);
    const ToolRun help = run(line);
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.output.find("Usage: intro_song OUT.wav [--stems DIR]"), std::string::npos);
  }
#ifndef _WIN32
  // Help that cannot be written is a file that cannot be made.
  EXPECT_EQ(run("--help >/dev/full").exitCode, 1);
#endif
}

TEST_F(IntroSong, RefusesBadArgumentsWithExitCodeTwo) {
  const char* cases[][2] = {
      {"", "no output file"},
      {"--loud out.wav", "unknown option --loud"},
      {"out.wav --stems", "--stems needs a directory"},
      {"a.wav b.wav", "more than one output file"},
      {"--stems --stems x.wav", "--stems needs a directory, not '--stems'"},
      {"x.wav --stems -q", "--stems needs a directory, not '-q'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c[0]);
    const ToolRun refused = run(c[0]);
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_NE(refused.output.find(c[1]), std::string::npos) << refused.output;
    EXPECT_NE(refused.output.find("Usage:"), std::string::npos);
  }
}

// Nothing is made, not even the stem folder, until every check has passed; the output named
// again as a stem is a bad command line (the two renders would overwrite each other).
TEST_F(IntroSong, NothingIsCreatedUntilEveryCheckPassed) {
  namespace fs = std::filesystem;
  const fs::path folder = fs::path(::testing::TempDir()) /
                          ("intro_song_checks_" + std::to_string(platform::currentProcessId()));
  fs::remove_all(folder);
  fs::create_directories(folder / "st");
  std::ofstream(folder / "plain") << "a file, not a folder";
  const std::string f = folder.string();
  struct Case {
    std::string arguments;
    int exitCode;
    std::string saying;
  };
  const Case cases[] = {
      {f + "/missing/x.wav --stems " + f + "/new/deep", 1,
       "cannot create " + f + "/missing/x.wav: No such file or directory"},
      {f + "/x.wav --stems " + f + "/plain/deep", 1, "cannot create " + f + "/plain/deep: "},
      {f + "/st/track_00.wav --stems " + f + "/st", 2, "would be written twice"},
      {f + "/st/../st/track_03.wav --stems " + f + "/st/", 2, "would be written twice"},
      {"--stems --stems " + f + "/x.wav", 2, "--stems needs a directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    const ToolRun refused = run(c.arguments);
    EXPECT_EQ(refused.exitCode, c.exitCode);
    EXPECT_NE(refused.output.find(c.saying), std::string::npos) << refused.output;
  }
  std::vector<std::string> left;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    left.push_back(entry.path().lexically_relative(folder).generic_string());
  }
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"plain", "st"}));
  EXPECT_FALSE(fs::exists("--stems"));
  fs::remove_all(folder);
}

}  // namespace

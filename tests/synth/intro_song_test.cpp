// The intro_song tool's command line: help, and clear refusals with exit code 2.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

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
    if (!std::filesystem::exists(testing_support::builtProgramFile("intro_song"))) {
      GTEST_SKIP() << kTool << " is not built";
    }
  }
};

TEST_F(IntroSong, HelpDescribesTheUsage) {
  const ToolRun help = run("--help");
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.output.find("Usage: intro_song OUT.wav [--stems DIR]"), std::string::npos);
}

TEST_F(IntroSong, RefusesBadArgumentsWithExitCodeTwo) {
  const char* cases[][2] = {
      {"", "no output file"},
      {"--loud out.wav", "unknown option --loud"},
      {"out.wav --stems", "--stems needs a directory"},
      {"a.wav b.wav", "more than one output file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c[0]);
    const ToolRun refused = run(c[0]);
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_NE(refused.output.find(c[1]), std::string::npos) << refused.output;
    EXPECT_NE(refused.output.find("Usage:"), std::string::npos);
  }
}

}  // namespace

// The intro_song tool's command line: help, and clear refusals with exit code 2.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

const std::string kTool = std::string(INTRO_BUILD_DIR) + "/intro_song";

struct ToolRun {
  int exitCode;
  std::string output;   // standard output and standard error together
};

ToolRun run(const std::string& arguments) {
  ToolRun result{-1, {}};
  FILE* pipe = popen((kTool + " " + arguments + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return result;
  char line[256];
  while (std::fgets(line, sizeof line, pipe) != nullptr) result.output += line;
  const int status = pclose(pipe);
  if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  return result;
}

class IntroSong : public testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(kTool)) GTEST_SKIP() << kTool << " is not built";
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

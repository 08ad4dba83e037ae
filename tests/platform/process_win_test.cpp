// The Windows forms of the process services: requests to stop arrive as console control events,
// a helper program is fed through a pipe and found the way CreateProcess finds programs.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/os/child_process.h"
#include "platform/os/file_replace.h"
#include "platform/os/interrupt.h"

namespace {

namespace fs = std::filesystem;

std::string read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(InterruptWinDeathTest, CtrlCOnlySetsTheFlag) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        platform::installInterruptHandler();
        if (platform::interruptRequested()) std::_Exit(1);
        // Ctrl-C reaches the processes of a console; a test run with its output in pipes (ctest,
        // Wine) has none, so the test gets one of its own.
        if (GetConsoleWindow() == nullptr) {
          FreeConsole();
          AllocConsole();
        }
        // The handler runs on a thread of its own: wait for it.
        GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
        for (int i = 0; i < 100 && !platform::interruptRequested(); ++i) Sleep(20);
        std::_Exit(platform::interruptRequested() ? 7 : 2);
      },
      ::testing::ExitedWithCode(7), "");
}

TEST(ChildProcessWin, AChildReadsItsInputAndReportsItsExitCode) {
  const fs::path output = fs::path(::testing::TempDir()) / "child_process_copy.txt";
  fs::remove(output);
  platform::ChildProcess child;
  // cmd's own "more" copies its input; "exit 3" then sets the exit code.
  ASSERT_EQ(child.start({"cmd", "/c", "more > " + output.string() + " & exit 3"}), "");
  EXPECT_TRUE(child.running());
  const std::vector<char> data(300000, 'x');  // more than a pipe holds at once
  EXPECT_EQ(child.write(data.data(), data.size()), "");
  EXPECT_EQ(child.finish(), 3);
  EXPECT_FALSE(child.running());
  const std::string copied = read(output);
  EXPECT_EQ(std::count(copied.begin(), copied.end(), 'x'), 300000);
  fs::remove(output);
}

TEST(ChildProcessWin, FailuresAreReportedNotFatal) {
  platform::ChildProcess missing;
  EXPECT_NE(missing.start({"no-such-program-here"}), "");
  EXPECT_TRUE(missing.programMissing());
  EXPECT_FALSE(missing.running());
  EXPECT_EQ(missing.finish(), -1);

  // A child that has ended breaks the pipe: the write fails with a reason, we live on.
  platform::ChildProcess early;
  ASSERT_EQ(early.start({"cmd", "/c", "exit 0"}), "");
  EXPECT_FALSE(early.programMissing());
  const std::vector<char> data(1 << 20, 'x');
  EXPECT_EQ(early.write(data.data(), data.size()), "Broken pipe");
  EXPECT_EQ(early.finish(), 0);
}

TEST(FileReplaceWin, ProcessesAreKnownByTheirIds) {
  EXPECT_EQ(platform::currentProcessId(), static_cast<long>(GetCurrentProcessId()));
  EXPECT_TRUE(platform::processIsRunning(platform::currentProcessId()));
  // A child that has ended is no longer running once it is gone.
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION child = {};
  char commandLine[] = "cmd /c exit 0";
  ASSERT_TRUE(CreateProcessA(nullptr, commandLine, nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                             &startup, &child));
  const long id = static_cast<long>(child.dwProcessId);
  WaitForSingleObject(child.hProcess, INFINITE);
  CloseHandle(child.hThread);
  CloseHandle(child.hProcess);
  EXPECT_FALSE(platform::processIsRunning(id));
  EXPECT_FALSE(platform::processIsRunning(0));
}

}  // namespace

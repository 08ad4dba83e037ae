// The Windows forms of the process services: requests to stop arrive as console control events,
// processes are known by their ids (child processes: child_process_test.cpp).
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/os/file_replace.h"
#include "platform/os/interrupt.h"

namespace {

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

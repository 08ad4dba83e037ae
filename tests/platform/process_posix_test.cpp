// The POSIX forms of the process services: requests to stop arrive as signals, a write that
// fails for lack of room leaves the old file, a child killed by a signal (the rest of the child
// processes' behaviour: child_process_test.cpp).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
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

TEST(InterruptPosixDeathTest, EachRequestToStopOnlySetsTheFlag) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (int signalNumber : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signalNumber);
    EXPECT_EXIT(
        {
          platform::installInterruptHandler();
          if (platform::interruptRequested()) std::_Exit(1);
          raise(signalNumber);
          std::_Exit(platform::interruptRequested() ? 7 : 2);
        },
        ::testing::ExitedWithCode(7), "");
  }
  // A second request (timeout's signal to the group after the one to the program) still leaves
  // the clean-up to run; the third ends the process as the signal would.
  EXPECT_EXIT(
      {
        platform::installInterruptHandler();
        raise(SIGTERM);
        raise(SIGINT);
        std::_Exit(platform::interruptRequested() ? 7 : 2);
      },
      ::testing::ExitedWithCode(7), "");
  EXPECT_EXIT(
      {
        platform::installInterruptHandler();
        raise(SIGTERM);
        raise(SIGTERM);
        raise(SIGTERM);
        std::_Exit(0);
      },
      ::testing::KilledBySignal(SIGTERM), "");
}

// Runs in the death test's child: exits 0 when the write failed as it should.
void writeAMegabyteWithRoomForFourKilobytes(const std::string& path) {
  signal(SIGXFSZ, SIG_IGN);
  rlimit limit;
  limit.rlim_cur = limit.rlim_max = 4096;
  setrlimit(RLIMIT_FSIZE, &limit);
  const std::vector<char> data(1 << 20, 'x');
  platform::ReplacingFile file;
  if (!file.open(path)) std::_Exit(1);
  const bool written = file.write(data.data(), data.size()) && file.commit();
  std::fprintf(stderr, "%s\n", file.error().c_str());
  std::_Exit(written ? 2 : 0);
}

TEST(FileReplacePosixDeathTest, AWriteThatRunsOutOfRoomKeepsTheOldFile) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const fs::path folder = fs::path(::testing::TempDir()) / "file_replace_full";
  fs::remove_all(folder);
  fs::create_directories(folder);
  const std::string path = (folder / "song.wav").string();
  std::ofstream(path) << "old";
  // A file size limit stands in for a full disk: writes past it fail (EFBIG) as they would.
  EXPECT_EXIT(writeAMegabyteWithRoomForFourKilobytes(path), ::testing::ExitedWithCode(0),
              "cannot write .*song.wav: File too large");
  EXPECT_EQ(read(path), "old");
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
  fs::remove_all(folder);
}

// A child killed by a signal has no exit code.
TEST(ChildProcessPosix, AChildKilledBySignalHasNoExitCode) {
  platform::ChildProcess killed;
  ASSERT_EQ(killed.start({"sh", "-c", "kill -9 $$"}), "");
  EXPECT_EQ(killed.finish(), -1);
}

}  // namespace

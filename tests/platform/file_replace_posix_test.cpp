// What is not a plain file is never replaced: a fixture folder holds a link, a link to nothing, a
// loop of links, a FIFO with a reader, a device and a read-only file, and each is written (or
// refused) as a person would expect of a program that writes files; a replaced file keeps its
// permissions.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <string>

#include "platform/os/file_replace.h"
#include "synth/wav_file.h"

namespace {

namespace fs = std::filesystem;

std::string read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class FileReplacePosixTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = fs::path(::testing::TempDir()) /
             ("file_replace_posix_" +
              std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
              std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
  }
  void TearDown() override { fs::remove_all(folder); }
  std::string at(const std::string& name) const { return (folder / name).string(); }
  bool noTemporaries() const {
    for (const auto& entry : fs::directory_iterator(folder)) {
      if (entry.path().string().find(".part-") != std::string::npos) return false;
    }
    return true;
  }

  fs::path folder;
};

TEST_F(FileReplacePosixTest, LinksAreFollowedAndStayLinks) {
  std::ofstream(at("real.wav")) << "old";
  fs::create_directories(folder / "elsewhere");
  fs::create_symlink("real.wav", at("link.wav"));
  fs::create_symlink("link.wav", at("link2.wav"));
  fs::create_symlink("elsewhere/new.wav", at("dangling.wav"));
  fs::create_symlink("loop_b", at("loop_a"));
  fs::create_symlink("loop_a", at("loop_b"));
  struct Case {
    std::string written;  // the name given
    std::string holder;   // the file that must hold the new contents
  };
  const Case cases[] = {
      {at("link.wav"), at("real.wav")},
      {at("link2.wav"), at("real.wav")},
      {at("dangling.wav"), at("elsewhere/new.wav")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.written);
    EXPECT_EQ(platform::checkCreatable(c.written), "");
    ASSERT_EQ(platform::writeWholeFile(c.written, "new", 3), "");
    EXPECT_TRUE(fs::is_symlink(c.written));
    EXPECT_EQ(read(c.holder), "new");
  }
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(at("real.wav"))));
  const std::string loop = "cannot create " + at("loop_a") + ": Too many levels of symbolic links";
  EXPECT_EQ(platform::checkCreatable(at("loop_a")), loop);
  EXPECT_EQ(platform::writeWholeFile(at("loop_a"), "x", 1), loop);
  EXPECT_TRUE(noTemporaries());
  for (const auto& entry : fs::directory_iterator(folder / "elsewhere")) {
    EXPECT_EQ(entry.path().filename(), "new.wav");
  }
}

TEST_F(FileReplacePosixTest, DevicesAndFifosAreWrittenInPlace) {
  const std::string fifo = at("pipe.wav");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // The reader takes everything up to the writer's close.
  auto reader = std::async(std::launch::async, [&] { return read(fifo); });
  EXPECT_EQ(platform::checkCreatable(fifo), "");
  ASSERT_EQ(platform::writeWholeFile(fifo, "through the pipe", 16), "");
  EXPECT_EQ(reader.get(), "through the pipe");
  EXPECT_TRUE(fs::is_fifo(fifo));

  // A WAV file whose length is known from the start needs no going back: it fits a pipe.
  auto wavReader = std::async(std::launch::async, [&] { return read(fifo); });
  synth::WavWriter writer;
  const float frames[4] = {0.25f, -0.25f, 0.5f, -0.5f};
  ASSERT_TRUE(writer.open(fifo, 2, 44100, 2)) << writer.error();
  ASSERT_TRUE(writer.write(frames, 2));
  ASSERT_TRUE(writer.close()) << writer.error();
  const std::string wav = wavReader.get();
  ASSERT_EQ(wav.size(), synth::kWavHeaderBytes + sizeof frames);
  EXPECT_EQ(wav.compare(0, 4, "RIFF"), 0);

  // A device too: /dev/null takes the write and stays a device.
  EXPECT_EQ(platform::checkCreatable("/dev/null"), "");
  EXPECT_EQ(platform::writeWholeFile("/dev/null", "gone", 4), "");
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
  // A full device says so.
  if (fs::exists("/dev/full")) {
    EXPECT_EQ(platform::writeWholeFile("/dev/full", "x", 1),
              "cannot write /dev/full: No space left on device");
  }
  EXPECT_TRUE(noTemporaries());
}

TEST_F(FileReplacePosixTest, ReplacedFilesKeepTheirPermissionsAndReadOnlyOnesAreRefused) {
  const std::string shared = at("shared.png");
  std::ofstream(shared) << "old";
  ASSERT_EQ(chmod(shared.c_str(), 0640), 0);
  ASSERT_EQ(platform::writeWholeFile(shared, "new", 3), "");
  EXPECT_EQ(read(shared), "new");
  EXPECT_EQ(fs::status(shared).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

  // Root may write anything, read-only or not: as root, the refusal is tried by a child that
  // has become an ordinary user.
  const std::string locked = at("locked.wav");
  std::ofstream(locked) << "keep me";
  ASSERT_EQ(chmod(locked.c_str(), 0444), 0);
  const std::string refusal = "cannot replace " + locked + ": Permission denied";
  if (geteuid() != 0) {
    EXPECT_EQ(platform::checkCreatable(locked), refusal);
    EXPECT_EQ(platform::writeWholeFile(locked, "x", 1), refusal);
  } else {
    constexpr uid_t kNobody = 65534;
    fs::permissions(folder, fs::perms::all);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      const bool asNobody = setgid(kNobody) == 0 && setuid(kNobody) == 0;
      const bool refused = platform::checkCreatable(locked) == refusal &&
                           platform::writeWholeFile(locked, "x", 1) == refusal;
      _exit(!asNobody ? 3 : refused ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: not refused as it should be; 3: no ordinary user";
  }
  EXPECT_EQ(read(locked), "keep me");
  EXPECT_TRUE(noTemporaries());
}

}  // namespace

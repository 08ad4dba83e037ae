// Files written whole or not at all: the old file survives every way a write can end early, the
// reasons name the user's file, and temporaries of dead processes are recognised and removed.
#include "platform/os/file_replace.h"
#include "tests/support/creation_refused.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;

class FileReplaceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = fs::path(::testing::TempDir()) /
             ("file_replace_" +
              std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(folder);
    fs::create_directories(folder);
  }
  void TearDown() override {
    if (!HasFailure()) fs::remove_all(folder);
  }

  std::string at(const std::string& name) const { return (folder / name).string(); }
  static void put(const std::string& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
  }
  static std::string read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  std::size_t filesInFolder() const {
    return static_cast<std::size_t>(
        std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
  }

  fs::path folder;
};

TEST_F(FileReplaceTest, TheOldFileStaysUntilTheNewOneIsComplete) {
  const std::string path = at("song.wav");
  put(path, "old");
  {
    platform::ReplacingFile file;
    ASSERT_TRUE(file.open(path)) << file.error();
    ASSERT_TRUE(file.write("new contents", 12));
    // Mid-write, the real name still holds the old file; the new one is under a temporary name.
    EXPECT_EQ(read(path), "old");
    EXPECT_NE(file.temporaryPath(), path);
    EXPECT_EQ(fs::path(file.temporaryPath()).parent_path(), folder);
    EXPECT_TRUE(fs::exists(file.temporaryPath()));
    // A header filled in last.
    ASSERT_TRUE(file.writeAt(0, "N", 1));
    ASSERT_TRUE(file.commit()) << file.error();
  }
  EXPECT_EQ(read(path), "New contents");
  EXPECT_EQ(filesInFolder(), 1u);
}

TEST_F(FileReplaceTest, AnAbandonedWriteLeavesTheOldFileAndNoTemporary) {
  const std::string path = at("song.wav");
  put(path, "old");
  {
    platform::ReplacingFile file;  // abandoned by its destructor, as when an error unwinds
    ASSERT_TRUE(file.open(path));
    ASSERT_TRUE(file.write("half", 4));
  }
  {
    platform::ReplacingFile file;
    ASSERT_TRUE(file.open(path));
    ASSERT_TRUE(file.write("half", 4));
    file.abandon();
    EXPECT_FALSE(file.commit());
  }
  EXPECT_EQ(read(path), "old");
  EXPECT_EQ(filesInFolder(), 1u);
}

TEST_F(FileReplaceTest, FilesThatCannotBeMadeAreRefusedWithTheUsersNameAndTheReason) {
  put(at("plain"), "a file, not a folder");
  fs::create_directories(folder / "taken.mp4");
  struct Case {
    std::string path;
    std::string reason;
  };
  const Case cases[] = {
      {at("missing/out.png"), "No such file or directory"},
      {at("plain/out.png"), systemReasonForCreating(at("plain/out.png"))},
      {at("taken.mp4"), "Is a directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(platform::checkCreatable(c.path), "cannot create " + c.path + ": " + c.reason);
    platform::ReplacingFile file;
    EXPECT_FALSE(file.open(c.path));
    EXPECT_EQ(file.error(), "cannot create " + c.path + ": " + c.reason);
    EXPECT_EQ(platform::writeWholeFile(c.path, "x", 1), "cannot create " + c.path + ": " + c.reason);
  }
  EXPECT_EQ(platform::checkCreatable(at("fine.png")), "");
  // The check leaves nothing behind.
  EXPECT_EQ(filesInFolder(), 2u);
  EXPECT_TRUE(fs::is_directory(folder / "taken.mp4"));
}

TEST_F(FileReplaceTest, OnlySealedTemporariesOfProcessesThatNoLongerRunAreRemoved) {
  const std::string path = at("clip.mp4");
  const std::string own = platform::temporaryNameFor(path);
  EXPECT_EQ(own.rfind(path + ".part-" + std::to_string(platform::currentProcessId()) + "-", 0), 0u);
  const std::string sound = platform::temporaryNameFor(path, "sound");
  EXPECT_EQ(sound.substr(sound.size() - 6), "-sound");

  // Process ids above any system's limit (2^22 on Linux) belong to no process.
  constexpr long kDead = 4194399;
  const std::string stale[] = {
      platform::temporaryNameFor(path, "", kDead),
      platform::temporaryNameFor(path, "sound", kDead),
      platform::temporaryNameFor(at("000017.png"), "", kDead),  // any file of the folder
  };
  const std::string dead = platform::temporaryNameFor(path, "", kDead);
  const std::string seal = dead.substr(dead.rfind('-') + 1);
  // What only looks like a temporary is the user's: no seal, a wrong seal, a seal of another
  // name or process, and our own (still running) temporaries.
  const std::string kept[] = {
      at("a.png.part-2024"),
      at("clip.mp4.part-4194399"),
      path + ".part-4194399-000000000000",
      path + ".part-4194398-" + seal,
      at("other.mp4.part-4194399-" + seal),
      path + ".part-4194399-" + seal + "-Sound",
      dead + "x",
      own,
      sound,
      at("clip.mp4.partial"),
  };
  for (const std::string& name : stale) put(name, "x");
  for (const std::string& name : kept) put(name, "x");

  platform::removeStaleTemporaries(folder.string());
  for (const std::string& name : stale) EXPECT_FALSE(fs::exists(name)) << name;
  for (const std::string& name : kept) EXPECT_TRUE(fs::exists(name)) << name;
}

TEST_F(FileReplaceTest, NamesOfOneFileAreKnownAsOne) {
  fs::create_directories(folder / "st");
  put(at("st/track_00.wav"), "x");
  struct Case {
    std::string a, b;
    bool same;
  };
  const Case cases[] = {
      {at("st/track_00.wav"), at("st/../st/./track_00.wav"), true},
      {at("st/track_01.wav"), at("st//track_01.wav"), true},  // not there yet
      {at("st/track_00.wav"), at("st/track_01.wav"), false},
      {at("new/deep/a.wav"), at("new/deep/b.wav"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.a + " and " + c.b);
    EXPECT_EQ(platform::sameFile(c.a, c.b), c.same);
  }
}

}  // namespace

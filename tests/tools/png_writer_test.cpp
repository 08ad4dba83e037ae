// PNG files read back by a small independent decoder: chunk CRCs, header fields, the inflated
// and unfiltered pixels; and the write-whole-or-nothing rule for files.
#include "tools/capture/png_writer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/tools/png_reader.h"

namespace {

namespace fs = std::filesystem;

class PngWriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = fs::path(::testing::TempDir()) /
             ("png_writer_" +
              std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(folder);
    fs::create_directories(folder);
  }
  void TearDown() override { fs::remove_all(folder); }

  // A 5 x 3 picture with a different value in every byte, so that a swapped channel, row or
  // neighbour shows up.
  static std::vector<std::uint8_t> testPicture() {
    std::vector<std::uint8_t> rgba(5 * 3 * 4);
    for (std::size_t i = 0; i < rgba.size(); ++i) rgba[i] = static_cast<std::uint8_t>(i * 37 + 11);
    return rgba;
  }

  fs::path folder;
};

TEST_F(PngWriterTest, RgbaPicturesReadBackExactly) {
  const std::vector<std::uint8_t> rgba = testPicture();
  const std::string path = (folder / "rgba.png").string();
  ASSERT_EQ(writePng(path, 5, 3, rgba.data(), PngChannels::Rgba), "");
  const DecodedPng png = decodePng(path);
  ASSERT_EQ(png.fault, "");
  EXPECT_EQ(png.width, 5u);
  EXPECT_EQ(png.height, 3u);
  EXPECT_EQ(png.colourType, 6);
  EXPECT_EQ(png.pixels, rgba);
}

TEST_F(PngWriterTest, RgbPicturesKeepTheColourAndDropAlpha) {
  const std::vector<std::uint8_t> rgba = testPicture();
  const std::string path = (folder / "rgb.png").string();
  ASSERT_EQ(writePng(path, 5, 3, rgba.data(), PngChannels::Rgb), "");
  const DecodedPng png = decodePng(path);
  ASSERT_EQ(png.fault, "");
  EXPECT_EQ(png.colourType, 2);
  std::vector<std::uint8_t> expected;
  for (std::size_t i = 0; i < rgba.size(); ++i) {
    if (i % 4 != 3) expected.push_back(rgba[i]);
  }
  EXPECT_EQ(png.pixels, expected);
}

TEST_F(PngWriterTest, FilesAppearWholeOrNotAtAll) {
  const std::string path = (folder / "file.bin").string();
  const char first[] = "abc";
  const char second[] = "defg";
  ASSERT_EQ(writeFileWhole(path, {{first, 3}, {second, 4}}), "");
  std::ifstream in(path, std::ios::binary);
  const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(content, "abcdefg");

  // A file that cannot be made leaves nothing behind, neither the file nor its temporary.
  const std::string unwritable = (folder / "missing" / "file.bin").string();
  EXPECT_NE(writeFileWhole(unwritable, {{first, 3}}), "");
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

}  // namespace

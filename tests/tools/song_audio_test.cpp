// The song cut to video frames: where each frame's sound begins, stretches that match the song
// rendered from its start, and the WAV file's layout.
#include "tools/capture/song_audio.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "synth/synth.h"

namespace {

namespace fs = std::filesystem;

struct SampleCase {
  std::int64_t frame;
  int fps;
  std::int64_t sample;
};

constexpr SampleCase kSampleCases[] = {
    {0, 60, 0},
    {1, 60, 735},
    {600, 60, 441000},
    {1, 24, 1838},  // 1837.5 rounds up
    {2, 24, 3675},
    {1, 7, 6300},
    {1, 1000, 44},
    {3, 1000, 132},  // 132.3
    {15600, 60, 11466000},
};

TEST(SongAudio, FramesBeginAtTheNearestSample) {
  for (const SampleCase& c : kSampleCases) {
    EXPECT_EQ(songSampleAtFrame(c.frame, c.fps), c.sample) << c.frame << " at " << c.fps;
  }
  // Rounding never accumulates: every whole second lands on a whole second of samples.
  for (int fps : {24, 25, 30, 60, 144}) {
    EXPECT_EQ(songSampleAtFrame(std::int64_t{fps} * 250, fps), 250 * synth::kSampleRate) << fps;
  }
}

TEST(SongAudio, AStretchIsTheSongRenderedFromItsStart) {
  // 1000 to 12000 crosses the renderer's blocks of one row (5088 frames) twice.
  const std::vector<float> whole = renderSongSamples(0, 12000);
  const std::vector<float> stretch = renderSongSamples(1000, 12000);
  ASSERT_EQ(whole.size(), 24000u);
  ASSERT_EQ(stretch.size(), 22000u);
  EXPECT_TRUE(std::equal(stretch.begin(), stretch.end(), whole.begin() + 2000));
}

TEST(SongAudio, StretchesStopAtTheSongsEnd) {
  // An hour's range holds the song's frames only: the silence after it costs nothing.
  const std::int64_t end = synth::kSongFrames;
  EXPECT_TRUE(renderSongSamples(end + 10, end + 30).empty());
  const std::int64_t hour = std::int64_t{3600} * synth::kSampleRate;
  EXPECT_EQ(renderSongSamples(end - 100, hour).size(), 200u);
}

TEST(SongAudio, WavFilesHoldStereoFloatAtTheSongsRate) {
  const fs::path path = fs::path(::testing::TempDir()) / "song_audio_test.wav";
  const std::vector<float> samples = {0.5f, -0.25f, 1.0f, -1.0f, 0.125f, 0.0f};
  ASSERT_EQ(writeFloatWav(path.string(), samples), "");
  std::ifstream in(path, std::ios::binary);
  const std::vector<std::uint8_t> file((std::istreambuf_iterator<char>(in)),
                                       std::istreambuf_iterator<char>());
  in.close();  // a file still open cannot be removed on every system
  fs::remove(path);
  ASSERT_EQ(file.size(), 44u + 24u);
  auto u16 = [&](std::size_t at) { return file[at] | file[at + 1] << 8; };
  auto u32 = [&](std::size_t at) {
    return static_cast<std::uint32_t>(u16(at)) | static_cast<std::uint32_t>(u16(at + 2)) << 16;
  };
  EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "RIFF");
  EXPECT_EQ(u32(4), file.size() - 8);
  EXPECT_EQ(std::string(file.begin() + 8, file.begin() + 16), "WAVEfmt ");
  EXPECT_EQ(u32(16), 16u);
  EXPECT_EQ(u16(20), 3);       // IEEE float
  EXPECT_EQ(u16(22), 2);       // channels
  EXPECT_EQ(u32(24), 44100u);  // frames per second
  EXPECT_EQ(u32(28), 44100u * 8);
  EXPECT_EQ(u16(32), 8);
  EXPECT_EQ(u16(34), 32);
  EXPECT_EQ(std::string(file.begin() + 36, file.begin() + 40), "data");
  EXPECT_EQ(u32(40), 24u);
  float data[6];
  std::memcpy(data, &file[44], sizeof data);
  EXPECT_TRUE(std::equal(std::begin(data), std::end(data), samples.begin()));
}

}  // namespace

// The WAV writer and reader: a float file written in pieces reads back whole, with the header
// the player programs expect.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "synth/wav_file.h"

namespace {

std::string temporaryPath(const char* name) {
  return (std::filesystem::temp_directory_path() / name).string();
}

TEST(WavFile, WritesInPiecesAndReadsBackTheSameSamples) {
  const std::string path = temporaryPath("synth_wav_test.wav");
  const std::vector<float> samples = {0.5f, -0.25f, 1.0f, -1.0f, 0.125f, 3.0e-9f, -0.0f, 0.75f};
  synth::WavWriter writer;
  ASSERT_TRUE(writer.open(path, 2, 44100)) << writer.error();
  ASSERT_TRUE(writer.write(samples.data(), 1));
  ASSERT_TRUE(writer.write(samples.data() + 2, 3));
  ASSERT_TRUE(writer.close()) << writer.error();

  synth::WavInfo info;
  std::vector<float> read;
  std::string error;
  ASSERT_TRUE(synth::readWavFile(path, info, &read, &error)) << error;
  EXPECT_EQ(info.formatTag, synth::kWavFormatFloat);
  EXPECT_EQ(info.channels, 2);
  EXPECT_EQ(info.sampleRate, 44100u);
  EXPECT_EQ(info.bitsPerSample, 32);
  EXPECT_EQ(info.frames, 4u);
  EXPECT_EQ(info.fileBytes, synth::kWavHeaderBytes + samples.size() * sizeof(float));
  ASSERT_EQ(read.size(), samples.size());
  for (std::size_t i = 0; i < samples.size(); ++i) {
    EXPECT_EQ(std::memcmp(&read[i], &samples[i], sizeof(float)), 0) << "sample " << i;
  }

  // The header's sizes: RIFF size covers everything after its own 8 bytes; the byte rate and
  // block alignment describe stereo floats.
  std::ifstream file(path, std::ios::binary);
  unsigned char header[synth::kWavHeaderBytes];
  file.read(reinterpret_cast<char*>(header), sizeof header);
  const auto get32 = [&](int at) {
    return header[at] | header[at + 1] << 8 | header[at + 2] << 16 | header[at + 3] << 24;
  };
  EXPECT_EQ(get32(4), static_cast<int>(info.fileBytes - 8));
  EXPECT_EQ(get32(28), 44100 * 8);                            // bytes per second
  EXPECT_EQ(header[32], 8);                                   // bytes per frame
  EXPECT_EQ(std::string(reinterpret_cast<char*>(header) + 38, 4), "fact");
  EXPECT_EQ(get32(46), 4);                                    // frames
  EXPECT_EQ(get32(54), static_cast<int>(samples.size() * sizeof(float)));
  file.close();  // a file still open cannot be removed on every system
  std::filesystem::remove(path);
}

TEST(WavFile, TheOldFileStaysUntilTheNewOneIsClosedComplete) {
  const std::filesystem::path folder = temporaryPath("synth_wav_replace");
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const std::string path = (folder / "song.wav").string();
  const std::vector<float> old = {0.5f, -0.5f};
  {
    synth::WavWriter writer;
    ASSERT_TRUE(writer.open(path, 2, 44100));
    ASSERT_TRUE(writer.write(old.data(), 1));
    ASSERT_TRUE(writer.close()) << writer.error();
  }
  const std::vector<float> longer(2000, 0.25f);
  {
    synth::WavWriter stopped;  // a render that ends early: dropped by its destructor
    ASSERT_TRUE(stopped.open(path, 2, 44100));
    ASSERT_TRUE(stopped.write(longer.data(), 1000));
  }
  {
    synth::WavWriter abandoned;
    ASSERT_TRUE(abandoned.open(path, 2, 44100));
    ASSERT_TRUE(abandoned.write(longer.data(), 1000));
    abandoned.abandon();
    EXPECT_FALSE(abandoned.write(longer.data(), 1));
  }
  synth::WavInfo info;
  std::vector<float> read;
  ASSERT_TRUE(synth::readWavFile(path, info, &read));
  EXPECT_EQ(read, old);
  // Nothing but the file itself is left in its folder.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder),
                          std::filesystem::directory_iterator()), 1);
  std::filesystem::remove_all(folder);
}

TEST(WavFile, ReportsFilesItCannotWriteOrRead) {
  synth::WavWriter writer;
  EXPECT_FALSE(writer.open("/nonexistent-directory/out.wav", 2, 44100));
  EXPECT_EQ(writer.error(), "cannot create /nonexistent-directory/out.wav: No such file or directory");

  const std::string path = temporaryPath("synth_wav_test.txt");
  std::ofstream(path) << "not a sound file at all";
  synth::WavInfo info;
  std::string error;
  EXPECT_FALSE(synth::readWavFile(path, info, nullptr, &error));
  EXPECT_NE(error.find("no WAV file"), std::string::npos) << error;
  std::filesystem::remove(path);
}

}  // namespace

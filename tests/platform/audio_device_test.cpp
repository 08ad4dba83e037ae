// The sound output on a real device: it opens, plays a short buffer that the writer is still
// filling, and closes. Where no sound device exists it falls back to the silent driver; a test
// pass that provides a device (ALSA's null device under Wine, for the Windows sound path) sets
// INTRO_TEST_REAL_AUDIO=1 so that the fallback counts as a failure there.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/audio.h"

namespace {

TEST(AudioDevice, OpensPlaysWhileTheWriterFillsAndCloses) {
  constexpr std::uint32_t kFrames = platform::kAudioFrameRate / 4;  // a quarter of a second
  std::vector<float> song(2 * kFrames, 0.0f);
  std::atomic<std::uint32_t> ready{0};
  const platform::AudioBuffer buffer{song.data(), kFrames, &ready};

  EXPECT_EQ(platform::audioDriverName(), "");
  ASSERT_EQ(platform::startAudioPlayback(buffer), platform::kOk);
  const std::string driver = platform::audioDriverName();
  EXPECT_FALSE(driver.empty());
  // A second playback while one runs is refused.
  EXPECT_EQ(platform::startAudioPlayback(buffer), platform::kFail);

  // The writer publishes frames while the device plays, as the song's render thread does.
  for (std::uint32_t frame = 0; frame < kFrames; frame += kFrames / 8) {
    for (std::uint32_t f = frame; f < std::min(kFrames, frame + kFrames / 8); ++f) {
      song[2 * f] = song[2 * f + 1] = 0.01f * static_cast<float>(f % 100) / 100.0f;
    }
    ready.store(std::min(kFrames, frame + kFrames / 8), std::memory_order_release);
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
  }
  platform::stopAudioPlayback();
  EXPECT_EQ(platform::audioDriverName(), "");

  const char* realAudio = std::getenv("INTRO_TEST_REAL_AUDIO");
  if (realAudio != nullptr && std::string(realAudio) == "1") {
    EXPECT_NE(driver, "dummy") << "no sound device opened although this test pass provides one";
  }
  // The device opens again after a stop.
  ASSERT_EQ(platform::startAudioPlayback(buffer), platform::kOk);
  platform::stopAudioPlayback();
}

}  // namespace

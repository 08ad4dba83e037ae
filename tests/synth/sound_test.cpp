// The song's render as the show starts it: once, whichever way it runs. The show starts it as
// loading begins and again with the sound; the second start must neither begin the song anew
// nor move the published frame count backwards under a device that already plays it.
#include "synth/sound.h"

#include "platform/os/environment.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace {

std::vector<platform::IdleWork> queuedWork;

bool queueWork(platform::IdleWork work) {
  queuedWork.push_back(work);
  return true;
}

// Runs the queued slices, `rounds` times each, as a page does while it waits for the browser.
void runSlices(int rounds) {
  for (int round = 0; round < rounds; ++round) {
    for (std::size_t i = 0; i < queuedWork.size();) {
      if (queuedWork[i](1.0)) {
        ++i;
      } else {
        queuedWork.erase(queuedWork.begin() + static_cast<std::ptrdiff_t>(i));
      }
    }
  }
}

// The song's first frames as one synthesizer renders them straight from frame 0.
bool bufferHoldsTheSongFromItsStart(std::uint32_t frames) {
  synth::Synth reference(synth::theSong());
  std::vector<float> expected(2 * std::size_t{frames});
  reference.render(expected.data(), frames);
  return std::memcmp(expected.data(), soundBuffer, expected.size() * sizeof(float)) == 0;
}

class SoundStart : public testing::Test {
 protected:
  void SetUp() override {
    // No sound card here: the device is SDL's silent one.
    platform::setEnvironment("SDL_AUDIODRIVER", "dummy");
    queuedWork.clear();
  }
  void TearDown() override { stopSound(); }
};

TEST_F(SoundStart, SlicesStartedDuringLoadingGoOnWhenTheSoundStarts) {
  ASSERT_TRUE(startSongRenderInSlices(queueWork));
  ASSERT_EQ(queuedWork.size(), 1u);
  runSlices(3);
  const std::uint32_t beforeSound = soundFramesWritten();
  ASSERT_GT(beforeSound, 0u);

  startSound();
  // No second job, no thread of its own: nothing renders until the page's next slice.
  EXPECT_EQ(queuedWork.size(), 1u);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(soundFramesWritten(), beforeSound);
  EXPECT_TRUE(startSongRenderInSlices(queueWork));
  EXPECT_EQ(queuedWork.size(), 1u);

  runSlices(2);
  const std::uint32_t after = soundFramesWritten();
  EXPECT_GT(after, beforeSound);
  EXPECT_TRUE(bufferHoldsTheSongFromItsStart(after));
}

TEST_F(SoundStart, ThreadStartedDuringLoadingIsTheOneTheSoundPlays) {
  startSongRender();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (soundFramesWritten() < synth::kSamplesPerTick * 20 &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // A render under way is never replaced by slices, nor by a second thread.
  EXPECT_TRUE(startSongRenderInSlices(queueWork));
  EXPECT_TRUE(queuedWork.empty());

  std::uint32_t last = soundFramesWritten();
  startSound();
  for (int i = 0; i < 200; ++i) {
    const std::uint32_t now = soundFramesWritten();
    ASSERT_GE(now, last) << "the published count went backwards";
    last = now;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  EXPECT_TRUE(bufferHoldsTheSongFromItsStart(last));
}

}  // namespace

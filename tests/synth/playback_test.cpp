// The sound output's copy step: only frames the render thread has published are played; every
// other frame of the device's buffer is silence. And the estimate of the frame heard now, from
// the device's last hand-over.
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "platform/audio/audio.h"

namespace {

struct CopyCase {
  std::uint32_t ready;        // frames published
  std::uint64_t position;     // first frame the device asks for
  std::uint32_t count;
  std::uint32_t copied;       // frames expected from the buffer, the rest silent
};

TEST(Playback, CopiesPublishedFramesAndPlaysSilenceForTheRest) {
  constexpr std::uint32_t kFrames = 10;
  std::vector<float> song(2 * kFrames);
  for (std::uint32_t i = 0; i < song.size(); ++i) song[i] = 1.0f + i;   // no zeros
  const platform::AudioBuffer buffer{song.data(), kFrames, nullptr};

  const CopyCase cases[] = {
      {0, 0, 4, 0},      // nothing written yet
      {3, 0, 4, 3},      // the writer is one frame short
      {10, 0, 4, 4},     // well ahead
      {10, 8, 4, 2},     // the song ends inside the device's buffer
      {10, 12, 4, 0},    // played once: silence afterwards
      {6, 6, 4, 0},      // the device caught up with the writer
      {12, 7, 4, 3},     // a count beyond the buffer's length changes nothing
  };
  for (const CopyCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "ready " << c.ready << ", position " << c.position);
    std::vector<float> out(2 * c.count, -5.0f);
    EXPECT_EQ(platform::copyReadyFrames(buffer, c.ready, c.position, out.data(), c.count),
              c.copied);
    for (std::uint32_t f = 0; f < c.count; ++f) {
      for (int channel = 0; channel < 2; ++channel) {
        const float expected = f < c.copied ? song[2 * (c.position + f) + channel] : 0.0f;
        EXPECT_EQ(out[2 * f + channel], expected) << "frame " << f;
      }
    }
  }
}

struct HeardCase {
  const char* what;
  std::uint64_t handedOver;
  std::uint32_t millisecondsSince;
  std::uint64_t lastHeard;
  std::uint64_t heard;
  std::uint32_t millisecondsPlaying = 60000;
};

TEST(Playback, HeardFrameRunsOnFromTheLastHandOverUpToItsEnd) {
  constexpr std::uint32_t kQueued = 4410;   // 100 ms held by the device after a hand-over
  const HeardCase cases[] = {
      {"right after the first hand-over nothing is heard yet", 4410, 0, 0, 0},
      {"half of the queue played out", 4410, 50, 0, 2205},
      {"later hand-overs: the queue in front of the listener", 44100, 0, 39600, 39690},
      {"the device went quiet long ago: all it got is heard, no more", 44100, 5000, 39690, 44100},
      {"a late hand-over never moves the estimate back", 44100, 0, 42000, 42000},
      {"a hand-over smaller than the queue", 1000, 10, 0, 0},
      {"a device that swallows frames at once: no faster than playback", 441000, 5000, 0, 22050,
       500},
  };
  for (const HeardCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(platform::estimateFramesHeard(c.handedOver, c.millisecondsSince, kQueued,
                                            c.lastHeard, c.millisecondsPlaying),
              c.heard);
  }
}

}  // namespace

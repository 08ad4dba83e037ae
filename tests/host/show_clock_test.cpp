// The show's time against a fake audio device whose heard position stalls and jumps, with the
// viewer's keys in between: the pictures follow what is heard, and Space and R still hold and
// rewind them as they always did.
#include <gtest/gtest.h>

#include <vector>

#include "gfx/device.h"
#include "gfx/frame.h"
#include "gfx/heard_time.h"
#include "host/main_window.h"
#include "host/window_procedure.h"
#include "platform/window/window.h"
#include "scene/scene_timeline.h"
#include "tests/support/headless_device.h"

namespace {

std::uint32_t fakeTick = 0;
std::int64_t fakeHeardMs = -1;   // -1: no device clock
std::uint32_t readFakeTick() { return fakeTick; }
platform::AudioPosition readFakeHeard() {
  if (fakeHeardMs < 0) return {};
  return {true, static_cast<std::uint64_t>(fakeHeardMs) * platform::kAudioFrameRate / 1000 + 1};
}

HeardTimeCounter* fakeCounter = nullptr;
std::uint32_t readFakeCounter() { return fakeCounter->read(); }

struct Step {
  const char* what;
  std::uint32_t key;         // pressed before the frame; 0: none
  std::uint32_t tick;        // ms since the song started
  std::int64_t heardMs;      // song time heard; -1: none
  float elapsed;             // the timeline's time after the frame, s
};

TEST(ShowClock, PicturesFollowTheHeardSongAndTheKeysStillHoldAndRewindThem) {
  testing_support::startHeadlessDevice(64, 48);
  SceneTimeline* timeline = SceneTimeline::load();
  HeardTimeCounter counter(readFakeHeard, readFakeTick);
  fakeCounter = &counter;
  driverType = gpu::DriverType::Software;
  frameTickSource = readFakeCounter;
  firstTick = 0;
  currentTime = previousTime = 0.0f;

  // The last loading frame, then the show starts with the song, as start-up does it.
  fakeTick = 20000;
  fakeHeardMs = -1;
  paused = true;
  advanceFrameClock();
  paused = false;
  timeline->elapsed = 0.0f;
  counter.followSong();

  const std::uint32_t space = platform::kKeySpace;
  const std::uint32_t r = platform::kKeyR;
  const std::vector<Step> steps = {
      {"the device is not open yet: the pictures run on", 0, 30, -1, 0.030f},
      {"...and wait once the song is heard from its start", 0, 60, 10, 0.030f},
      {"playing", 0, 1060, 1000, 1.000f},
      {"a 5 s stop: music and pictures stand still", 0, 6060, 1000, 1.000f},
      {"going on from the same place", 0, 6560, 1500, 1.500f},
      {"an underrun: the device plays nothing for 300 ms", 0, 6860, 1500, 1.500f},
      {"the device skips 2 s ahead", 0, 6876, 3516, 3.516f},
      {"Space: the pictures stop while the music plays on", space, 7000, 3640, 3.516f},
      {"still paused", 0, 9000, 5640, 3.516f},
      {"Space again: only the frame's own step is added", space, 9016, 5656, 3.532f},
      {"R: back to the first scene", r, 9032, 5672, 0.016f},
      {"on from there, as far behind the music as R sent it", 0, 10032, 6672, 1.016f},
      {"the song is over: the tick carries the pictures on", 0, 11032, -1, 2.016f},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    if (step.key != 0) mainWindowProcedure(mainWindow, platform::kMessageKeyDown, step.key, 0);
    fakeTick = 20000 + step.tick;
    fakeHeardMs = step.heardMs;
    advanceFrameClock();
    EXPECT_NEAR(timeline->elapsed, step.elapsed, 1e-4f);
  }

  paused = true;
  driverType = gpu::DriverType::Reference;
  frameTickSource = readShowTimeCounter;
}

}  // namespace

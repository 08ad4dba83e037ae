// The frame clock's counter against a fake audio device whose heard position runs, stalls, jumps
// and ends, and a fake tick.
#include "gfx/heard_time.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::uint32_t fakeTick = 0;
platform::AudioPosition fakeHeard;
std::uint32_t readFakeTick() { return fakeTick; }
platform::AudioPosition readFakeHeard() { return fakeHeard; }

constexpr std::int64_t kUnknown = -1;

struct Step {
  std::uint32_t tick;        // the platform tick, ms
  std::int64_t heardMs;      // song time heard, ms; kUnknown: no device clock
  std::uint32_t expected;    // the counter, ms
};

struct Scenario {
  const char* name;
  std::uint32_t startTick;   // the counter's first reading
  bool follow;               // the song starts right then
  std::vector<Step> steps;
};

platform::AudioPosition heardAt(std::int64_t ms) {
  if (ms == kUnknown) return {};
  // The frame heard at that millisecond, as a device counts them.
  return {true, static_cast<std::uint64_t>(ms) * platform::kAudioFrameRate / 1000 + 1};
}

TEST(HeardTimeCounter, FollowsTheHeardSongAndRunsOnTheTickWithoutIt) {
  const std::vector<Scenario> scenarios = {
      {"before the song it is the tick",
       1000, false,
       {{1000, 500, 1000}, {1016, 600, 1016}, {5000, kUnknown, 5000}}},
      {"playing: the song's time from where it started",
       1000, true,
       {{1000, 0, 1000}, {1020, 16, 1016}, {1040, 40, 1040}, {2000, 1000, 2000}}},
      {"a 5 s stall holds the counter, which then goes on from the song",
       1000, true,
       {{1100, 100, 1100}, {3000, 100, 1100}, {6100, 100, 1100}, {6120, 120, 1120},
        {6200, 200, 1200}}},
      {"the device skips ahead: the counter jumps with it",
       1000, true,
       {{1100, 100, 1100}, {1116, 400, 1400}, {1132, 416, 1416}}},
      {"an estimate that falls back never turns the counter back",
       1000, true,
       {{1100, 100, 1100}, {1116, 90, 1100}, {1132, 116, 1116}}},
      {"a device slow to open: the counter runs on, then waits for the song",
       1000, true,
       {{1000, kUnknown, 1000}, {1080, kUnknown, 1080}, {1300, 0, 1080}, {1320, 20, 1080},
        {1400, 100, 1100}}},
      {"the song ends: the tick again, from where the song left the counter",
       1000, true,
       {{1100, 100, 1100}, {9000, 100, 1100}, {9010, kUnknown, 1110}, {9110, kUnknown, 1210}}},
      {"no device clock at all: the tick, also across its wrap",
       0xFFFFFF00u, true,
       {{0xFFFFFF10u, kUnknown, 0xFFFFFF10u}, {0x10u, kUnknown, 0x10u}}},
  };
  for (const Scenario& s : scenarios) {
    SCOPED_TRACE(s.name);
    HeardTimeCounter counter(readFakeHeard, readFakeTick);
    fakeTick = s.startTick;
    fakeHeard = {};
    counter.read();
    if (s.follow) counter.followSong();
    for (const Step& step : s.steps) {
      fakeTick = step.tick;
      fakeHeard = heardAt(step.heardMs);
      EXPECT_EQ(counter.read(), step.expected) << "at tick " << step.tick;
    }
  }
}

TEST(HeardTimeCounter, JumpsWithTheSongWhenAPlayerMovesIt) {
  struct Move {
    const char* what;
    bool follow;
    std::uint32_t toMs;        // the song's new place
    std::uint32_t expected;    // the counter right after, and 100 ms of song later
    std::uint32_t expectedLater;
  };
  // The song started at counter 1000 and has been heard for 4 s.
  const Move moves[] = {
      {"back to an earlier moment", true, 1500, 2500, 2600},
      {"back to the start", true, 0, 1000, 1100},
      {"on to a later moment", true, 60000, 61000, 61100},
      {"before the song follows, the counter keeps the tick", false, 1500, 5000, 5100},
  };
  for (const Move& m : moves) {
    SCOPED_TRACE(m.what);
    HeardTimeCounter counter(readFakeHeard, readFakeTick);
    fakeTick = 1000;
    fakeHeard = {};
    counter.read();
    if (m.follow) counter.followSong();
    fakeTick = 5000;
    fakeHeard = heardAt(4000);
    counter.read();
    counter.songMoved(m.toMs);
    fakeHeard = m.follow ? heardAt(m.toMs) : platform::AudioPosition{};
    EXPECT_EQ(counter.read(), m.expected);
    fakeTick = 5100;
    fakeHeard = m.follow ? heardAt(m.toMs + 100) : platform::AudioPosition{};
    EXPECT_EQ(counter.read(), m.expectedLater);
  }
}

}  // namespace

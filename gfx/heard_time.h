// The millisecond counter that the frame clock reads: the platform tick until the song plays;
// while the song is heard, the song's own time as heard, so that anything that holds the music
// back (a stopped process, a starved sound thread, an underrun) holds the pictures back by as
// much; when the song is over or nobody hears it, the tick again, going on from where the song
// left the counter.
#pragma once

#include <cstdint>

#include "platform/audio/audio.h"

class HeardTimeCounter {
 public:
  using PositionSource = platform::AudioPosition (*)();
  using TickSource = std::uint32_t (*)();

  HeardTimeCounter(PositionSource position, TickSource tick);

  // From now on the counter follows the song: its first frame is heard at the counter's value
  // now.
  void followSong();

  // The song was moved to `songMilliseconds` (a player went to a moment of it): the counter
  // jumps to where that moment is heard, backwards too. Only while following the song.
  void songMoved(std::uint32_t songMilliseconds);

  // The counter now, in milliseconds. Never goes backwards: when the song is heard later than
  // the counter has already gone (it stalled while the counter ran on the tick), the counter
  // waits for it.
  std::uint32_t read();

 private:
  PositionSource position_;
  TickSource tick_;
  bool started_ = false;
  bool following_ = false;
  std::uint32_t songStart_ = 0;  // counter value at which the song's first frame is heard
  std::uint32_t last_ = 0;       // latest value given
  std::uint32_t lastTick_ = 0;   // the tick when it was given
};

// The show's counter, on the audio device and the platform tick: what the frame clock reads.
HeardTimeCounter& showTimeCounter();
std::uint32_t readShowTimeCounter();

// The frame clock's counter in step with the music heard.
#include "gfx/heard_time.h"

#include "platform/os/clock.h"

HeardTimeCounter::HeardTimeCounter(PositionSource position, TickSource tick)
    : position_(position), tick_(tick) {}

void HeardTimeCounter::followSong() {
  songStart_ = read();
  following_ = true;
}

void HeardTimeCounter::songMoved(std::uint32_t songMilliseconds) {
  if (!following_) return;
  last_ = songStart_ + songMilliseconds;
  lastTick_ = tick_();
}

std::uint32_t HeardTimeCounter::read() {
  const std::uint32_t tick = tick_();
  if (!started_) {
    started_ = true;
    last_ = lastTick_ = tick;
  }
  // On its own the counter runs with the tick (unsigned arithmetic: the tick wraps).
  std::uint32_t next = last_ + (tick - lastTick_);
  if (following_) {
    const platform::AudioPosition heard = position_();
    if (heard.known) {
      next = songStart_ + static_cast<std::uint32_t>(heard.framesHeard * 1000 /
                                                     platform::kAudioFrameRate);
    }
  }
  // A value behind the last one given means the music is late: hold until it catches up.
  if (static_cast<std::int32_t>(next - last_) > 0) last_ = next;
  lastTick_ = tick;
  return last_;
}

HeardTimeCounter& showTimeCounter() {
  static HeardTimeCounter counter(platform::audioPlaybackPosition, platform::tickCount);
  return counter;
}

std::uint32_t readShowTimeCounter() { return showTimeCounter().read(); }

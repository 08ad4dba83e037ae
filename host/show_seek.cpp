// The show at another moment: the song's place, the frame clock and the scenes, in that order.
#include "host/show_seek.h"

#include "gfx/frame.h"
#include "gfx/heard_time.h"
#include "platform/audio/audio.h"
#include "scene/scene_timeline.h"
#include "scene/timeline_seek.h"

bool seekShow(std::uint32_t milliseconds) {
  const std::uint64_t frame =
      std::uint64_t{milliseconds} * platform::kAudioFrameRate / 1000;
  if (platform::failed(platform::seekAudioPlayback(frame))) return false;
  showTimeCounter().songMoved(milliseconds);
  // The next frame's step starts from the counter's new value: the jump is no frame's time.
  currentTime = previousTime = static_cast<float>(frameTickSource() - firstTick) * 0.001f;
  seekTimeline(*SceneTimeline::instance(), static_cast<float>(milliseconds) * 0.001f);
  return true;
}

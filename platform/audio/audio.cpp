// The parts of the sound output that every device form shares: the copy of ready frames and the
// estimate of the frame heard now.
#include <algorithm>
#include <cstring>

#include "platform/audio/audio.h"

namespace platform {

std::uint32_t copyReadyFrames(const AudioBuffer& buffer, std::uint32_t ready,
                              std::uint64_t position, float* out, std::uint32_t count) {
  const std::uint64_t available = std::min(ready, buffer.frameCount);
  std::uint32_t copied = 0;
  if (position < available) {
    copied = static_cast<std::uint32_t>(std::min<std::uint64_t>(count, available - position));
    std::memcpy(out, buffer.frames + position * kAudioChannels,
                std::size_t{copied} * kAudioChannels * sizeof(float));
  }
  std::fill(out + std::size_t{copied} * kAudioChannels, out + std::size_t{count} * kAudioChannels,
            0.0f);
  return copied;
}

std::uint64_t estimateFramesHeard(std::uint64_t handedOver, std::uint32_t millisecondsSince,
                                  std::uint32_t queuedFrames, std::uint64_t lastHeard,
                                  std::uint32_t millisecondsPlaying) {
  // Right after a hand-over the device still holds queuedFrames in front of the listener; they
  // play out at the frame rate until the next hand-over. Frames not handed over cannot have been
  // heard, however long the device has been silent since.
  const std::uint64_t played =
      std::uint64_t{millisecondsSince} * static_cast<std::uint64_t>(kAudioFrameRate) / 1000;
  std::uint64_t heard = handedOver;
  if (played < queuedFrames) heard = handedOver > queuedFrames - played
                                         ? handedOver - (queuedFrames - played)
                                         : 0;
  const std::uint64_t playable =
      std::uint64_t{millisecondsPlaying} * static_cast<std::uint64_t>(kAudioFrameRate) / 1000;
  return std::max(std::min(heard, playable), lastHeard);
}

}  // namespace platform

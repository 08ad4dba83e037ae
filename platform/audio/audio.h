// Sound output: plays one buffer of interleaved stereo 32-bit float frames at 44,100 frames per
// second, once, from its first frame, while another thread may still be writing the buffer.
//
// The writer publishes how many frames from the start are complete (a store with release
// ordering); the device loads that count with acquire ordering, copies only frames below it and
// plays silence for the rest. Playback moves on at the device's pace either way, as a device
// reading an unfinished buffer would.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "platform/result.h"

namespace platform {

constexpr int kAudioFrameRate = 44100;   // frames per second
constexpr int kAudioChannels = 2;        // left, right

struct AudioBuffer {
  const float* frames = nullptr;         // left, right, left, right, ...
  std::uint32_t frameCount = 0;
  // Frames [0, *framesReady) are written. Null: the whole buffer is ready.
  const std::atomic<std::uint32_t>* framesReady = nullptr;
};

// Opens the default audio device and starts playing the buffer from frame 0. When no device
// opens, plays on the silent "dummy" driver instead (same pace) and says so in one line on
// standard error. kOk while something plays; kFail only if not even the dummy driver opened.
// The buffer must stay valid until stopAudioPlayback.
Result startAudioPlayback(const AudioBuffer& buffer);

// Closes the device. Does nothing when nothing plays.
void stopAudioPlayback();

// The sound driver playing now ("wasapi", "pulseaudio", "alsa", "dummy", ...); "" when nothing
// plays.
std::string audioDriverName();

// The device's copy step: `count` frames from frame `position` of the buffer into out; frames at
// or beyond `ready` or beyond the end of the buffer become silence.
void copyReadyFrames(const AudioBuffer& buffer, std::uint32_t ready, std::uint64_t position,
                     float* out, std::uint32_t count);

}  // namespace platform

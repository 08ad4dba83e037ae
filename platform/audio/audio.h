// Sound output: plays one buffer of interleaved stereo 32-bit float frames at 44,100 frames per
// second, once, from its first frame, while another thread may still be writing the buffer; and
// tells where the listener is in that buffer, so that the pictures can keep in step with it.
//
// The writer publishes how many frames from the start are complete (a store with release
// ordering); the device loads that count with acquire ordering and hands over only frames below
// it. When the device reaches a frame that is not written yet it plays silence and waits there:
// the song is delayed, never cut, and the heard position (below) waits with it.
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
// opens, plays on the silent "dummy" driver instead and says so in one line on standard error.
// kOk while something plays; kFail only if not even the dummy driver opened. The buffer must
// stay valid until stopAudioPlayback.
Result startAudioPlayback(const AudioBuffer& buffer);

// Closes the device. Does nothing when nothing plays.
void stopAudioPlayback();

// Moves playback to `frame` of the buffer (at most its frameCount), for a player that goes to a
// moment of the song: the device plays on from there, and the heard position (below) jumps there,
// backwards too, the one exception to its never going back. kFail when nothing plays, and on the
// desktop, whose programs have no player that asks for it.
Result seekAudioPlayback(std::uint64_t frame);

// The sound driver playing now ("wasapi", "pulseaudio", "alsa", "dummy", ...); "" when nothing
// plays.
std::string audioDriverName();

// Where the listener is in the playing buffer.
struct AudioPosition {
  // True while a device plays the buffer and its pace is that of what is heard. False when
  // nothing plays, when the silent stand-in driver plays (nobody hears it), and once the whole
  // buffer has been heard: a clock that follows the music then has to run on by itself.
  bool known = false;
  // Frames of the buffer heard so far (the frame at the loudspeaker now), as well as the device
  // lets us know it. It moves on smoothly at the device's pace, stands still while the device
  // gets no frames (the process stopped, the feeding thread starved, the writer behind), never
  // goes backwards and never passes the buffer's frameCount. A device that starts late (a
  // browser waiting for the viewer's first click) reports 0, known, until it starts.
  std::uint64_t framesHeard = 0;
};

// Cheap enough to call once per picture; never waits for the device. One caller at a time.
AudioPosition audioPlaybackPosition();

// The device's copy step: `count` frames from frame `position` of the buffer into out; frames at
// or beyond `ready` or beyond the end of the buffer become silence. Returns how many frames came
// from the buffer; the device moves its position on by that many.
std::uint32_t copyReadyFrames(const AudioBuffer& buffer, std::uint32_t ready,
                              std::uint64_t position, float* out, std::uint32_t count);

// Estimates the frame heard now from the device's last hand-over: `handedOver` frames of the
// buffer given to the device so far, the last of them `millisecondsSince` ago, and
// `queuedFrames` that a device holds after a hand-over before they are heard. The result moves
// on at the frame rate from the hand-over, never passes handedOver, never passes what
// `millisecondsPlaying` (since playback started) can hold, even for a device that swallows
// frames faster than it could play them, and never falls below `lastHeard` (the previous
// estimate).
std::uint64_t estimateFramesHeard(std::uint64_t handedOver, std::uint32_t millisecondsSince,
                                  std::uint32_t queuedFrames, std::uint64_t lastHeard,
                                  std::uint32_t millisecondsPlaying);

}  // namespace platform

// Sound output on SDL2: a 32-bit float stereo device at 44,100 Hz whose callback copies the
// frames that the writer has published and plays silence for the others.
#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/audio/audio.h"
#include "platform/os/library_noise.h"
#include "platform/os/program_name.h"

namespace platform {
namespace {

constexpr Uint16 kDeviceBufferFrames = 1024;   // 23 ms per callback

struct Playback {
  AudioBuffer buffer;
  std::uint64_t position = 0;   // next frame to play; touched only by the callback once started
  SDL_AudioDeviceID device = 0;
};

Playback playback;

void SDLCALL fillDeviceBuffer(void* userdata, Uint8* stream, int length) {
  Playback& p = *static_cast<Playback*>(userdata);
  const auto frames = static_cast<std::uint32_t>(length / (sizeof(float) * kAudioChannels));
  const std::uint32_t ready = p.buffer.framesReady != nullptr
                                  ? p.buffer.framesReady->load(std::memory_order_acquire)
                                  : p.buffer.frameCount;
  copyReadyFrames(p.buffer, ready, p.position, reinterpret_cast<float*>(stream), frames);
  p.position += frames;
}

SDL_AudioDeviceID openDevice() {
  SDL_AudioSpec wanted{};
  wanted.freq = kAudioFrameRate;
  wanted.format = AUDIO_F32SYS;
  wanted.channels = kAudioChannels;
  wanted.samples = kDeviceBufferFrames;
  wanted.callback = fillDeviceBuffer;
  wanted.userdata = &playback;
  SDL_AudioSpec obtained{};
  // No changes allowed: SDL converts to whatever the hardware takes.
  return SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
}

// Starts the audio subsystem and opens the device; 0 and the reason on failure.
SDL_AudioDeviceID startDevice(std::string& problem) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    problem = SDL_GetError();
    return 0;
  }
  const SDL_AudioDeviceID device = openDevice();
  if (device == 0) {
    problem = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  return device;
}

}  // namespace

Result startAudioPlayback(const AudioBuffer& buffer) {
  if (playback.device != 0) return kFail;   // one playback at a time
  playback.buffer = buffer;
  playback.position = 0;

  quietAudioLibraries();
  std::string problem;
  SDL_AudioDeviceID device = startDevice(problem);
  if (device == 0) {
    // No sound server or no card: the dummy driver consumes frames at the same pace, silently.
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    std::string dummyProblem;
    device = startDevice(dummyProblem);
    if (device == 0) {
      std::fprintf(stderr, "%s: no audio device (%s), and the dummy driver failed too (%s): "
                   "no sound\n", programName(), problem.c_str(), dummyProblem.c_str());
      return kFail;
    }
    std::fprintf(stderr, "%s: no audio device (%s): playing on the silent dummy driver\n",
                 programName(), problem.c_str());
  }
  playback.device = device;
  SDL_PauseAudioDevice(device, 0);
  return kOk;
}

void stopAudioPlayback() {
  if (playback.device == 0) return;
  SDL_CloseAudioDevice(playback.device);   // waits for a running callback to return
  playback.device = 0;
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

std::string audioDriverName() {
  if (playback.device == 0) return "";
  const char* driver = SDL_GetCurrentAudioDriver();
  return driver != nullptr ? driver : "";
}

void copyReadyFrames(const AudioBuffer& buffer, std::uint32_t ready, std::uint64_t position,
                     float* out, std::uint32_t count) {
  const std::uint64_t available = std::min(ready, buffer.frameCount);
  std::uint32_t copied = 0;
  if (position < available) {
    copied = static_cast<std::uint32_t>(std::min<std::uint64_t>(count, available - position));
    std::memcpy(out, buffer.frames + position * kAudioChannels,
                std::size_t{copied} * kAudioChannels * sizeof(float));
  }
  std::fill(out + std::size_t{copied} * kAudioChannels, out + std::size_t{count} * kAudioChannels,
            0.0f);
}

}  // namespace platform

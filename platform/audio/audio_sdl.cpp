// Sound output on SDL2: a 32-bit float stereo device at 44,100 Hz whose callback copies the
// frames that the writer has published and plays silence while it waits for the others. SDL
// tells nothing about what is heard; the callback's hand-overs, timed, stand in for it.
#include <SDL2/SDL.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/audio/audio.h"
#include "platform/os/library_noise.h"
#include "platform/os/program_name.h"

namespace platform {
namespace {

// 186 ms per callback. The device then holds about as much in front of the listener, which is
// what lets the sound survive a loaded machine: with 23 ms, a show under a load of 20 on two
// cores played a 10 ms or longer gap about every 0.4 s; with 186 ms, about one every 10 s. The
// delay costs nothing in step: the pictures follow what is heard, not what is handed over.
constexpr Uint16 kDeviceBufferFrames = 8192;

// The callback's last hand-over in one word, so that the reader never pairs the count of one
// hand-over with the time of another: frames handed over so far (high half), SDL's millisecond
// tick at that moment (low half).
std::uint64_t packHandOver(std::uint64_t handedOver, Uint32 tick) {
  return handedOver << 32 | tick;
}

struct Playback {
  AudioBuffer buffer;
  std::uint64_t position = 0;   // next frame to play; touched only by the callback once started
  SDL_AudioDeviceID device = 0;
  std::atomic<std::uint64_t> lastHandOver{0};
  std::uint32_t queuedFrames = 0;   // what the device holds after a hand-over: one buffer
  bool heardPace = false;           // false on the dummy driver: nobody hears it
  std::uint64_t lastHeard = 0;      // the reader's previous estimate
  Uint32 startTick = 0;             // SDL's millisecond tick when playback started
};

Playback playback;

void SDLCALL fillDeviceBuffer(void* userdata, Uint8* stream, int length) {
  Playback& p = *static_cast<Playback*>(userdata);
  const auto frames = static_cast<std::uint32_t>(length / (sizeof(float) * kAudioChannels));
  const std::uint32_t ready = p.buffer.framesReady != nullptr
                                  ? p.buffer.framesReady->load(std::memory_order_acquire)
                                  : p.buffer.frameCount;
  p.position +=
      copyReadyFrames(p.buffer, ready, p.position, reinterpret_cast<float*>(stream), frames);
  p.lastHandOver.store(packHandOver(p.position, SDL_GetTicks()), std::memory_order_release);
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
  const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
  if (device != 0) playback.queuedFrames = obtained.samples;
  return device;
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
  playback.lastHeard = 0;
  playback.startTick = SDL_GetTicks();
  playback.lastHandOver.store(packHandOver(0, SDL_GetTicks()), std::memory_order_relaxed);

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
  const char* driver = SDL_GetCurrentAudioDriver();
  playback.heardPace = driver == nullptr || std::strcmp(driver, "dummy") != 0;
  SDL_PauseAudioDevice(device, 0);
  return kOk;
}

void stopAudioPlayback() {
  if (playback.device == 0) return;
  SDL_CloseAudioDevice(playback.device);   // waits for a running callback to return
  playback.device = 0;
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

Result seekAudioPlayback(std::uint64_t) { return kFail; }

std::string audioDriverName() {
  if (playback.device == 0) return "";
  const char* driver = SDL_GetCurrentAudioDriver();
  return driver != nullptr ? driver : "";
}

AudioPosition audioPlaybackPosition() {
  if (playback.device == 0 || !playback.heardPace) return {};
  const std::uint64_t handOver = playback.lastHandOver.load(std::memory_order_acquire);
  const Uint32 now = SDL_GetTicks();
  const auto since = static_cast<std::uint32_t>(now - static_cast<Uint32>(handOver));
  playback.lastHeard = std::min<std::uint64_t>(
      estimateFramesHeard(handOver >> 32, since, playback.queuedFrames, playback.lastHeard,
                          now - playback.startTick),
      playback.buffer.frameCount);
  return {playback.lastHeard < playback.buffer.frameCount, playback.lastHeard};
}

}  // namespace platform

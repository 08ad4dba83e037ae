// The sample buffer, the render thread and the hand-over to the audio device.
#include "synth/sound.h"

#include <chrono>
#include <cstdio>
#include <system_error>
#include <thread>

#include "platform/audio/audio.h"
#include "platform/os/idle_work.h"
#include "platform/os/memory.h"
#include "platform/os/program_name.h"

alignas(64) float soundBuffer[synth::kSongFloats];

namespace {

// Playback starts once the render thread has this much of the song ready, so that a device that
// opens at once and asks for its first buffer at once does not play the song's first
// milliseconds as silence. At the render's speed this takes about a millisecond.
constexpr std::uint32_t kHeadStartFrames = 4096;
constexpr auto kLongestHeadStartWait = std::chrono::milliseconds(100);

synth::RenderProgress renderProgress;
// Created with new and never destroyed unless stopSound joins it: a process that simply ends
// must not find a joinable thread object among its static destructors.
std::thread* renderThread = nullptr;

// Where no thread can be had (a page in a browser), the song renders in slices while the program
// waits for its window system: a tick (115 ms of sound) at a time, as long as the slice's time
// lasts. At the render's speed that keeps it far ahead of playback.
synth::Synth* sliceSynth = nullptr;

bool renderSongSlice(double budgetMilliseconds) {
  if (sliceSynth == nullptr || renderProgress.stopRequested.load(std::memory_order_relaxed)) {
    return false;
  }
  const auto end = std::chrono::steady_clock::now() +
                   std::chrono::duration<double, std::milli>(budgetMilliseconds);
  do {
    const std::uint32_t written = sliceSynth->framesRendered();
    if (written >= synth::kSongFrames) return false;
    const std::uint32_t rendered = sliceSynth->render(soundBuffer + std::size_t{written} * 2,
                                                      synth::kSamplesPerTick);
    renderProgress.framesWritten.store(written + rendered, std::memory_order_release);
  } while (std::chrono::steady_clock::now() < end);
  return true;
}

// Either form, once per start: a second start would begin the song again from frame 0, moving
// the published count backwards under a device that already plays it.
bool renderStarted = false;

void beginRender() {
  renderStarted = true;
  renderProgress.stopRequested.store(false, std::memory_order_relaxed);
  renderProgress.framesWritten.store(0, std::memory_order_release);
  // The buffer is written once, front to back: huge pages make its first touch cheap.
  platform::adviseHugePages(soundBuffer, sizeof(soundBuffer));
}

}  // namespace

bool startSongRenderInSlices(bool (*addWork)(platform::IdleWork)) {
  if (renderStarted) return true;
  beginRender();
  sliceSynth = new synth::Synth(synth::theSong());
  if (addWork(renderSongSlice)) return true;
  delete sliceSynth;
  sliceSynth = nullptr;
  renderStarted = false;
  return false;
}

void startSongRender() {
  if (renderStarted) return;
  try {
    beginRender();
    // One render thread, a little below the others: it starts with the loading and, on a busy
    // machine, takes what the loading and then the show's frames leave over. It still renders
    // many times faster than playback even then.
    renderThread = new std::thread([] {
      platform::lowerThreadPriority();
      synth::renderSong(synth::theSong(), soundBuffer, renderProgress);
    });
  } catch (const std::system_error& error) {
    renderStarted = false;
    if (startSongRenderInSlices(platform::addIdleWork)) return;
    // The buffer stays zero: the song plays as silence and the show goes on.
    std::fprintf(stderr, "%s: could not start the sound thread: %s\n", platform::programName(),
                 error.what());
  }
}

void startSound() {
  startSongRender();
  const auto waitStart = std::chrono::steady_clock::now();
  while (renderThread != nullptr && soundFramesWritten() < kHeadStartFrames &&
         std::chrono::steady_clock::now() - waitStart < kLongestHeadStartWait) {
    std::this_thread::yield();
  }
  platform::startAudioPlayback({soundBuffer, synth::kSongFrames, &renderProgress.framesWritten});
}

void stopSound() {
  platform::stopAudioPlayback();
  // Ends the render, on its thread or in slices.
  renderProgress.stopRequested.store(true, std::memory_order_relaxed);
  if (renderThread != nullptr) {
    renderThread->join();
    delete renderThread;
    renderThread = nullptr;
  }
  // A slice job still queued finds no synthesizer and drops itself.
  delete sliceSynth;
  sliceSynth = nullptr;
  renderStarted = false;
}

std::uint32_t soundFramesWritten() {
  return renderProgress.framesWritten.load(std::memory_order_acquire);
}

// bench_synth: how fast the synthesizer renders the song, printed as figures.
//
// Renders the whole song the way the show does (renderSong on a worker thread into soundBuffer,
// progress published as it goes) and reports the real-time factor, the time per frame, how long
// the first second of sound took to appear and the peak memory. Then renders it again with a
// Synth of its own to count allocations inside the render loop, and once more without flushing
// denormals to show what the flush buys.
#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <new>
#include <thread>
#include <vector>

#include "synth/sound.h"
#include "synth/synth.h"

namespace {

std::atomic<long> allocationCount{0};

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

double threadCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return now.tv_sec + now.tv_nsec * 1e-9;
}

constexpr double kSongSeconds = static_cast<double>(synth::kSongFrames) / synth::kSampleRate;

struct RenderTimes {
  double wallSeconds = 0;
  double cpuSeconds = 0;
  long allocations = 0;
};

// Renders the whole song with a Synth of its own, a tick per call.
RenderTimes renderWithSynth(const synth::SynthOptions& options, std::vector<float>& tick) {
  synth::Synth synth(synth::theSong(), options);
  RenderTimes times;
  const long allocationsBefore = allocationCount.load();
  const auto start = Clock::now();
  const double cpuStart = threadCpuSeconds();
  for (int t = 0; t < synth::kTickCount; ++t) synth.render(tick.data(), synth::kSamplesPerTick);
  times.cpuSeconds = threadCpuSeconds() - cpuStart;
  times.wallSeconds = secondsSince(start);
  times.allocations = allocationCount.load() - allocationsBefore;
  return times;
}

}  // namespace

void* operator new(std::size_t size) {
  ++allocationCount;
  if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
  throw std::bad_alloc();
}
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }

int main() {
  double load[3] = {};
  getloadavg(load, 3);
  std::printf("Synthesizer benchmark: %u frames (%.3f s of sound), %d cores, load average %.2f\n",
              synth::kSongFrames, kSongSeconds, static_cast<int>(std::thread::hardware_concurrency()),
              load[0]);

  // 1. As the show does it: the render thread writes soundBuffer and publishes its progress.
  synth::RenderProgress progress;
  double cpuSeconds = 0;
  const auto start = Clock::now();
  std::thread worker([&] {
    const double cpuStart = threadCpuSeconds();
    synth::renderSong(synth::theSong(), soundBuffer, progress);
    cpuSeconds = threadCpuSeconds() - cpuStart;
  });
  double firstSecond = 0;
  while (progress.framesWritten.load(std::memory_order_acquire) < std::uint32_t{synth::kSampleRate}) {
    std::this_thread::yield();
  }
  firstSecond = secondsSince(start);
  worker.join();
  const double wallSeconds = secondsSince(start);

  std::printf("Whole song on the render thread\n");
  std::printf("  wall time              %8.3f s\n", wallSeconds);
  std::printf("  real-time factor       %8.1f x  (song length / wall time)\n",
              kSongSeconds / wallSeconds);
  std::printf("  time per frame         %8.1f ns\n", wallSeconds * 1e9 / synth::kSongFrames);
  std::printf("  thread CPU time        %8.3f s  (%.1f x real time, %.1f ns per frame)\n",
              cpuSeconds, kSongSeconds / cpuSeconds, cpuSeconds * 1e9 / synth::kSongFrames);
  std::printf("  first second written   %8.2f ms after the thread was started\n",
              firstSecond * 1e3);

  // 2. Allocations inside the render loop, and the effect of flushing denormals.
  std::vector<float> tick(2 * std::size_t{synth::kSamplesPerTick});
  synth::SynthOptions flushing;
  const RenderTimes withFlush = renderWithSynth(flushing, tick);
  synth::SynthOptions keeping;
  keeping.flushDenormals = false;
  const RenderTimes withoutFlush = renderWithSynth(keeping, tick);
  std::printf("Whole song with a Synth of its own, a tick per call\n");
  std::printf("  allocations in the render loop  %ld\n", withFlush.allocations);
  std::printf("  denormals flushed       %8.3f s wall, %8.3f s CPU (%.1f x real time)\n",
              withFlush.wallSeconds, withFlush.cpuSeconds, kSongSeconds / withFlush.cpuSeconds);
  std::printf("  denormals kept          %8.3f s wall, %8.3f s CPU (%.1f x real time)\n",
              withoutFlush.wallSeconds, withoutFlush.cpuSeconds,
              kSongSeconds / withoutFlush.cpuSeconds);

  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("Peak memory (resident)   %8.1f MB  (soundBuffer alone is %.1f MB)\n",
              usage.ru_maxrss / 1024.0, synth::kSongFloats * 4.0 / (1024.0 * 1024.0));
  return 0;
}

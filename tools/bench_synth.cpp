// bench_synth: how fast the synthesizer renders the song, printed as figures.
//
// Renders the whole song the way the show does (renderSong on a worker thread into soundBuffer,
// progress published as it goes) a few times, with one render thread and with two, and reports
// the real-time factor, the time per frame, how long the first second of sound took to appear
// and the peak memory. Then renders it with a Synth of its own to count allocations inside the
// render loop, with and without flushing denormals. Other programs running on the machine slow
// single runs down, so every figure is given as the best and the median of its runs (and two
// threads gain nothing while another program keeps a core busy: see the load average).
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <new>
#include <thread>
#include <vector>

#include "platform/os/process_stats.h"
#include "synth/sound.h"
#include "synth/synth.h"

namespace {

constexpr int kThreadRuns = 3;
constexpr int kSynthRuns = 2;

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

struct Figures {
  std::vector<double> values;
  void add(double value) { values.push_back(value); }
  double best() const { return *std::min_element(values.begin(), values.end()); }
  double median() const {
    std::vector<double> sorted = values;
    std::sort(sorted.begin(), sorted.end());
    return sorted[sorted.size() / 2];
  }
};

double processCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return now.tv_sec + now.tv_nsec * 1e-9;
}

// One render as the show does it: the render thread (with a helper of its own when two threads
// are asked for) writes soundBuffer and publishes progress, while this thread watches for the
// first second. The CPU time is that of the whole process, which does little else meanwhile.
void renderOnThread(int threads, Figures& wall, Figures& cpu, Figures& firstSecond) {
  synth::RenderProgress progress;
  synth::SynthOptions options;
  options.threads = threads;
  const double cpuStart = processCpuSeconds();
  const auto start = Clock::now();
  std::thread worker([&] { synth::renderSong(synth::theSong(), soundBuffer, progress, options); });
  while (progress.framesWritten.load(std::memory_order_acquire) <
         std::uint32_t{synth::kSampleRate}) {
    std::this_thread::yield();
  }
  firstSecond.add(secondsSince(start));
  worker.join();
  wall.add(secondsSince(start));
  cpu.add(processCpuSeconds() - cpuStart);
}

// One render with a Synth of its own, a tick per call; counts allocations inside the loop.
double renderWithSynth(const synth::SynthOptions& options, long& allocations) {
  synth::Synth synth(synth::theSong(), options);
  std::vector<float> tick(2 * std::size_t{synth::kSamplesPerTick});
  const long allocationsBefore = allocationCount.load();
  const double cpuStart = options.threads > 1 ? processCpuSeconds() : threadCpuSeconds();
  for (int t = 0; t < synth::kTickCount; ++t) synth.render(tick.data(), synth::kSamplesPerTick);
  const double cpuSeconds =
      (options.threads > 1 ? processCpuSeconds() : threadCpuSeconds()) - cpuStart;
  allocations = std::max(allocations, allocationCount.load() - allocationsBefore);
  return cpuSeconds;
}

}  // namespace

// Every allocation of the program goes through here and is counted. The replacement pair hands
// memory from malloc to free, which the compiler cannot see through and would warn about.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  ++allocationCount;
  if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
  throw std::bad_alloc();
}
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
#pragma GCC diagnostic pop

int main() {
  std::printf("Synthesizer benchmark: %u frames (%.3f s of sound), %u cores, load average %.2f\n",
              synth::kSongFrames, kSongSeconds, std::thread::hardware_concurrency(),
              platform::loadAverage());

  for (int threads : {1, 2}) {
    Figures wall;
    Figures cpu;
    Figures firstSecond;
    // The runs of both settings alternate with those of other programs on the machine alike.
    for (int run = 0; run < kThreadRuns; ++run) renderOnThread(threads, wall, cpu, firstSecond);
    std::printf("Whole song, renderSong with %d thread%s, %d runs (best / median)\n", threads,
                threads == 1 ? "" : "s", kThreadRuns);
    std::printf("  real-time factor        %6.1f x / %6.1f x  (song length / wall time)\n",
                kSongSeconds / wall.best(), kSongSeconds / wall.median());
    std::printf("  wall time               %6.3f s / %6.3f s\n", wall.best(), wall.median());
    std::printf("  time per frame          %6.1f ns / %6.1f ns\n",
                wall.best() * 1e9 / synth::kSongFrames, wall.median() * 1e9 / synth::kSongFrames);
    std::printf("  CPU time, all threads   %6.3f s / %6.3f s\n", cpu.best(), cpu.median());
    std::printf("  first second written    %6.2f ms / %6.2f ms after the thread was started\n",
                firstSecond.best() * 1e3, firstSecond.median() * 1e3);
  }

  long allocations = 0;
  Figures flushed;
  Figures kept;
  synth::SynthOptions keeping;
  keeping.flushDenormals = false;
  synth::SynthOptions twoThreads;
  twoThreads.threads = 2;
  Figures twoThreadCpu;
  for (int run = 0; run < kSynthRuns; ++run) {
    flushed.add(renderWithSynth({}, allocations));
    kept.add(renderWithSynth(keeping, allocations));
    twoThreadCpu.add(renderWithSynth(twoThreads, allocations));
  }
  std::printf("Whole song with a Synth of its own, a tick per call, %d runs each (best)\n",
              kSynthRuns);
  std::printf("  allocations inside the render loop  %ld  (one and two threads)\n", allocations);
  std::printf("  denormals flushed       %6.3f s CPU (%.1f x real time)\n", flushed.best(),
              kSongSeconds / flushed.best());
  std::printf("  denormals kept          %6.3f s CPU (%.1f x real time)\n", kept.best(),
              kSongSeconds / kept.best());
  std::printf("  two threads             %6.3f s CPU of both threads together\n",
              twoThreadCpu.best());

  std::printf("Peak memory (resident)    %6.1f MB  (soundBuffer alone is %.1f MB)\n",
              platform::peakResidentMegabytes(), synth::kSongFloats * 4.0 / (1024.0 * 1024.0));
  return 0;
}

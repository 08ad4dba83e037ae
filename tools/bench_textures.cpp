// Benchmark: the wall time to make all seventeen textures of the show on the CPU, as loading
// makes them (a workshop with one worker per core, the images taken in the show's order), and
// each texture's share of the work. Several runs, since other programs share the machine; the
// best run is the one shown in detail.
//
//   bench_textures [runs] [--sequential]
//
// --sequential also times the plain one-thread path for comparison.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iterator>
#include <thread>
#include <vector>

#include "gfx/texture_images.h"

namespace {

constexpr int kTextureCount = static_cast<int>(std::size(kShowTextureOrder));

struct Run {
  double wallSeconds = 0.0;
  double cpuSeconds = 0.0;
  double work[kTextureCount] = {};   // seconds in each texture's jobs
  double ready[kTextureCount] = {};  // seconds from the start until each texture was taken
};

double processCpuSeconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

Run timeWorkshop(int threads) {
  Run run;
  const double cpuStart = processCpuSeconds();
  const auto start = std::chrono::steady_clock::now();
  TextureWorkshop workshop(kShowTextureOrder.data(), kTextureCount, threads);
  for (int k = 0; k < kTextureCount; ++k) {
    const TextureWorkshop::Image image = workshop.take(kShowTextureOrder[k]);
    run.ready[k] = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  run.wallSeconds = run.ready[kTextureCount - 1];
  run.cpuSeconds = processCpuSeconds() - cpuStart;
  for (int k = 0; k < kTextureCount; ++k) run.work[k] = workshop.workSeconds(kShowTextureOrder[k]);
  return run;
}

double timeSequential() {
  std::vector<std::uint32_t> image(kImageTexels);
  const auto start = std::chrono::steady_clock::now();
  TextureRandom random;
  for (int index : kShowTextureOrder) {
    makeTextureImage(index, image.data(), random);
    random.skip(textureDraws(index));
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 3;
  bool sequential = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--sequential") == 0) {
      sequential = true;
    } else {
      runs = std::max(1, std::atoi(argv[i]));
    }
  }
  const int threads = std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, 4);
  std::printf("%d textures, %d worker threads\n", kTextureCount, threads);

  Run best;
  for (int r = 0; r < runs; ++r) {
    const Run run = timeWorkshop(threads);
    std::printf("run %d: %.3f s wall, %.3f s CPU\n", r + 1, run.wallSeconds, run.cpuSeconds);
    if (r == 0 || run.wallSeconds < best.wallSeconds) best = run;
  }

  double totalWork = 0.0;
  for (double seconds : best.work) totalWork += seconds;
  std::printf("\nbest run: %.3f s wall for all %d textures (goal 0.5 s)\n", best.wallSeconds,
              kTextureCount);
  std::printf("%7s %10s %8s %10s\n", "index", "work ms", "share", "ready ms");
  for (int k = 0; k < kTextureCount; ++k) {
    std::printf("%7d %10.1f %7.1f%% %10.1f\n", kShowTextureOrder[k], best.work[k] * 1000.0,
                100.0 * best.work[k] / totalWork, best.ready[k] * 1000.0);
  }
  std::printf("%7s %10.1f %7.1f%%\n", "all", totalWork * 1000.0, 100.0);

  if (sequential) std::printf("\nplain one-thread path: %.3f s\n", timeSequential());
  return 0;
}

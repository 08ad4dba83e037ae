// The marks read by the start-up benchmark. The steady clock is the one the benchmark reads as
// well (the system's monotonic clock), so launch-to-mark times need no hand-shake.
#include "host/timing_marks.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "gfx/frame.h"
#include "scene/scene.h"
#include "scene/scene_timeline.h"

namespace {

double monotonicMilliseconds() {
  return std::chrono::duration<double, std::milli>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Process CPU time of all threads.
double cpuMilliseconds() {
  return 1000.0 * static_cast<double>(std::clock()) / static_cast<double>(CLOCKS_PER_SEC);
}

int sceneIndex(Scene* scene) {
  SceneTimeline* timeline = SceneTimeline::instance();
  for (std::uint32_t i = 0; i < timeline->sceneCount; ++i) {
    if (timeline->scenes.at(i) == scene) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace

bool timingMarksWanted() {
  static const bool wanted = [] {
    const char* value = std::getenv("VANTOR_TIMING");
    return value != nullptr && value[0] != '\0' && !(value[0] == '0' && value[1] == '\0');
  }();
  return wanted;
}

void timingMark(const char* name) {
  if (!timingMarksWanted()) return;
  std::fprintf(stderr, "[timing] %s mono_ms=%.3f cpu_ms=%.1f\n", name, monotonicMilliseconds(),
               cpuMilliseconds());
}

void timingFrameMark(Scene* scene) {
  if (!timingMarksWanted()) return;
  static bool firstWorldSeen = false;
  const int index = sceneIndex(scene);
  // show_s, the show's time after the frame, lets a recording of the sound be matched with it.
  std::fprintf(stderr,
               "[timing] frame scene=%d variant=%s scale=%.4f show_s=%.3f mono_ms=%.3f "
               "cpu_ms=%.1f\n",
               index, scene->shaderModString, lastFrameRenderScale(),
               static_cast<double>(SceneTimeline::instance()->elapsed), monotonicMilliseconds(),
               cpuMilliseconds());
  if (!firstWorldSeen && index > 0) {
    firstWorldSeen = true;
    timingMark("first-world");
  }
}

void timingMemoryMark(const char* name, const void* start, unsigned long long bytes) {
  if (!timingMarksWanted()) return;
  std::fprintf(stderr, "[timing] memory %s start=%p bytes=%llu\n", name, start, bytes);
}

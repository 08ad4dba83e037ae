// Scene selection by show time, and the loading-phase build of every scene.
#include "scene/scene_timeline.h"

#include "gfx/frame.h"
#include "scene/scene.h"
#include "shaders/compile_shader.h"

void (*SceneTimeline::reportProgress)(int done, int total) = showLoadingProgress;
void (*SceneTimeline::warmUp)(Scene* scene) = warmUpScene;
void (*SceneTimeline::betweenSteps)() = nullptr;

namespace {
SceneTimeline* timelineInstance = nullptr;
}

SceneTimeline* SceneTimeline::instance() {
  if (timelineInstance == nullptr) timelineInstance = new SceneTimeline();
  return timelineInstance;
}

SceneTimeline* SceneTimeline::load() {
  SceneTimeline* timeline = instance();
  if (timeline->sceneCount == 0) timeline->build();
  return timeline;
}

SceneTimeline::SceneTimeline() = default;

SceneTimeline::~SceneTimeline() {
  for (std::uint32_t i = 0; i < sceneCount; ++i) delete scenes.at(i);
}

void SceneTimeline::build() { buildFrom(kShowRows, kShowRowCount); }

void SceneTimeline::buildFrom(const Row* rows, std::size_t count) {
  for (std::size_t row = 0; row < count; ++row) append(rows[row].create(), rows[row].duration);

  const int n = static_cast<int>(sceneCount);
  if (n == 0) return;
  // Every variant's compiler front end starts on worker threads now, in the order the steps
  // below need them; the steps then only hand the results to the device.
  constexpr int kMaxVariants = 64;
  const char* variants[kMaxVariants];
  int variantCount = 0;
  for (int i = 0; i < n && variantCount < kMaxVariants; ++i) {
    if (scenes.at(i)->shaderModString != kDefaultShaderMod)
      variants[variantCount++] = scenes.at(i)->shaderModString;
  }
  precompileShaders(variants, variantCount);

  Scene* loading = scenes.at(0);
  loading->createShaders();
  loading->init();
  reportProgress(0, 2 * n);
  if (n < 2) return;

  for (int i = 1; i < n; ++i) {
    scenes.at(i)->createShaders();
    if (betweenSteps != nullptr) betweenSteps();
    reportProgress(i, 2 * n);
  }
  for (int i = 1; i < n; ++i) {
    scenes.at(i)->init();
    warmUp(scenes.at(i));
    if (betweenSteps != nullptr) betweenSteps();
    reportProgress(n + i, 2 * n);
  }
}

void SceneTimeline::append(Scene* scene, float duration) {
  const std::uint32_t i = sceneCount;
  sceneCount = i + 1;
  scenes.at(i) = scene;
  durations.at(i) = duration;
}

Scene* SceneTimeline::current() {
  const std::uint32_t n = sceneCount;
  if (n == 0) return nullptr;
  std::uint32_t i = 0;
  float sum = 0.0f;
  if (n - 1 != 0) {
    do {
      // Float comparisons: a NaN elapsed matches no span and falls through to the last scene.
      if (elapsed >= sum && sum + durations.at(i) > elapsed) break;
      sum = durations.at(i) + sum;
      i = i + 1;
    } while (i < n - 1);
  }
  return scenes.at(i);
}

// The show's running order: the scenes with their durations, and the elapsed show time that
// decides which scene is current. Created empty on first use; load() builds every scene,
// compiles their shaders and prepares their GPU resources while the loading bar is drawn.
#pragma once

#include <cstddef>
#include <cstdint>

#include "scene/array.h"

class Scene;

class SceneTimeline {
 public:
  // One row of a running order: how to make the scene, and how long it stays current.
  struct Row {
    Scene* (*create)();
    float duration;  // seconds
  };

  // The one timeline, empty until load().
  static SceneTimeline* instance();
  // Builds the show into the one timeline unless it holds scenes already, and returns it. Calls
  // to instance() during the build (the loading bar's frames) get the partly built timeline.
  static SceneTimeline* load();

  SceneTimeline();
  SceneTimeline(const SceneTimeline&) = delete;
  SceneTimeline& operator=(const SceneTimeline&) = delete;
  // Deletes the scenes it holds. The show's timeline lives until the process ends; timelines
  // made by tests and tools are dropped with their scenes.
  ~SceneTimeline();

  void build();
  // Creates the scenes of the rows in order, then prepares them: the loading scene (row 0)
  // first, then every other scene's shaders, then every other scene's resources, reporting
  // progress after each step.
  void buildFrom(const Row* rows, std::size_t count);
  void append(Scene* scene, float duration);
  // The scene whose span contains elapsed; the last scene from the end of the second-to-last on.
  Scene* current();

  Array<Scene*> scenes;
  std::uint32_t sceneCount = 0;
  Array<float> durations;
  float elapsed = 0.0f;

  // How the build reports a loading step and readies a prepared scene (showLoadingProgress and
  // warmUpScene in the show; tests watch the build through them).
  static void (*reportProgress)(int done, int total);
  static void (*warmUp)(Scene* scene);
  // Work the device's thread does between two loading steps, if any (the show uploads the
  // textures its workers have made meanwhile).
  static void (*betweenSteps)();
};

// The show's running order.
extern const SceneTimeline::Row kShowRows[];
extern const std::size_t kShowRowCount;

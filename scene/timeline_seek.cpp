// The timeline's state at a moment of the show, set at once.
#include "scene/timeline_seek.h"

#include <algorithm>
#include <unordered_map>

#include "scene/animated_float.h"
#include "scene/mesh.h"
#include "scene/scene.h"
#include "scene/scene_timeline.h"

void seekTimeline(SceneTimeline& timeline, float showSeconds) {
  const double target = std::max(0.0, static_cast<double>(showSeconds));
  // A track's time is the sum over the meshes that move it; summed first, then set once.
  std::unordered_map<AnimatedFloat*, double> trackTimes;
  double start = 0.0;
  for (std::uint32_t i = 0; i < timeline.sceneCount; ++i) {
    Scene* scene = timeline.scenes.at(i);
    const bool last = i + 1 == timeline.sceneCount;
    const double duration = timeline.durations.at(i);
    // The last scene stays current from its start on.
    double own = std::max(0.0, target - start);
    if (!last) own = std::min(own, duration);
    scene->time = static_cast<float>(own);
    const double units = own * kTrackUnitsPerSecond;
    for (std::uint32_t m = 0; m < scene->meshCount; ++m) {
      Mesh* mesh = scene->meshes[m];
      for (AnimatedFloat* track : {mesh->translateX, mesh->translateY, mesh->translateZ,
                                   mesh->rotateX, mesh->rotateY, mesh->rotateZ}) {
        trackTimes[track] += units;
      }
    }
    start += duration;
  }
  for (const auto& [track, time] : trackTimes) track->time = static_cast<float>(time);
  timeline.elapsed = static_cast<float>(target);
}

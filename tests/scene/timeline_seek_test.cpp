// Going to a moment of the show: the scenes' clocks and their tracks as playing the show frame by
// frame from its start leaves them, forwards and backwards, for a small running order whose
// meshes share tracks within a scene and across scenes.
#include "scene/timeline_seek.h"

#include <gtest/gtest.h>

#include <vector>

#include "scene/animated_float.h"
#include "scene/mesh.h"
#include "scene/scene.h"
#include "scene/scene_timeline.h"

namespace {

constexpr float kFrameStep = 1.0f / 30.0f;
constexpr float kDurations[] = {1.0f, 4.0f, 2.5f, 3.0f};  // the last stays current at the end

// A running order of four scenes with two meshes each. Mesh 1 of scene 1 moves by mesh 0's
// translateX as well (a track moved twice per step), and scene 3's mesh 0 rotates by scene 2's
// mesh 0 rotateZ (a track moved by two scenes).
class Show {
 public:
  Show() {
    for (float duration : kDurations) {
      auto* scene = new Scene();
      scene->meshCount = 2;
      scene->meshes = new Mesh*[2];
      for (int m = 0; m < 2; ++m) {
        Mesh* mesh = new Mesh();
        for (AnimatedFloat** track : tracksOf(mesh)) *track = new AnimatedFloatConst(0.0f);
        scene->meshes[m] = mesh;
      }
      timeline.append(scene, duration);
    }
    share(&mesh(1, 1)->translateX, mesh(1, 0)->translateX);
    share(&mesh(3, 0)->rotateZ, mesh(2, 0)->rotateZ);
  }
  ~Show() {
    // Each track is deleted by one mesh only.
    for (AnimatedFloat** shared : sharedSlots) *shared = new AnimatedFloatConst(0.0f);
  }

  Mesh* mesh(int scene, int index) { return timeline.scenes.at(scene)->meshes[index]; }

  // The show's frame clock: the time goes to the scene current after the move.
  void play(float seconds) {
    for (float t = 0.0f; t + kFrameStep / 2 < seconds; t += kFrameStep) {
      timeline.elapsed += kFrameStep;
      timeline.current()->advance(kFrameStep);
    }
  }

  // Every clock: the scenes' own, then every track's, in one order for both shows.
  std::vector<float> clocks() {
    std::vector<float> all;
    for (std::uint32_t i = 0; i < timeline.sceneCount; ++i) {
      Scene* scene = timeline.scenes.at(i);
      all.push_back(scene->time);
      for (std::uint32_t m = 0; m < scene->meshCount; ++m) {
        for (AnimatedFloat** track : tracksOf(scene->meshes[m])) all.push_back((*track)->time);
      }
    }
    return all;
  }

  SceneTimeline timeline;

 private:
  static std::vector<AnimatedFloat**> tracksOf(Mesh* mesh) {
    return {&mesh->translateX, &mesh->translateY, &mesh->translateZ,
            &mesh->rotateX,    &mesh->rotateY,    &mesh->rotateZ};
  }
  void share(AnimatedFloat** slot, AnimatedFloat* track) {
    delete *slot;
    *slot = track;
    sharedSlots.push_back(slot);
  }
  std::vector<AnimatedFloat**> sharedSlots;
};

int currentIndex(SceneTimeline& timeline) {
  for (std::uint32_t i = 0; i < timeline.sceneCount; ++i) {
    if (timeline.scenes.at(i) == timeline.current()) return static_cast<int>(i);
  }
  return -1;
}

TEST(TimelineSeek, SetsTheClocksThatPlayingFromTheStartLeaves) {
  struct Case {
    const char* what;
    float playedFirst;   // where the show was before the seek
    float moment;
  };
  const Case cases[] = {
      {"forwards into the first scene", 0.0f, 0.5f},
      {"forwards across scenes, into the one with a track moved twice", 0.0f, 3.2f},
      {"into the scene that moves another scene's track", 0.0f, 9.0f},
      {"past the end: the last scene goes on", 0.0f, 14.0f},
      {"backwards from a later scene", 9.0f, 2.0f},
      {"back to the start", 6.0f, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Show played;
    played.play(c.moment);
    Show sought;
    sought.play(c.playedFirst);
    seekTimeline(sought.timeline, c.moment);

    EXPECT_FLOAT_EQ(sought.timeline.elapsed, c.moment);
    EXPECT_EQ(currentIndex(sought.timeline), currentIndex(played.timeline));
    const std::vector<float> expected = played.clocks();
    const std::vector<float> actual = sought.clocks();
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
      // Playing gives a new scene the whole step of the frame that crosses into it: one frame
      // step (in track units for the tracks, twice for a track moved twice) either way.
      const bool sceneClock = i % 13 == 0;
      const float tolerance =
          sceneClock ? kFrameStep * 1.01f : 2 * kFrameStep * kTrackUnitsPerSecond * 1.01f;
      EXPECT_NEAR(actual[i], expected[i], tolerance) << "clock " << i;
    }
  }
}

}  // namespace

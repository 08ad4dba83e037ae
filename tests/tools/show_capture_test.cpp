// The show stepped frame by frame for capture, in this process, small: frame k stands at k clock
// steps of show time whether or not the frames before it were drawn, and the frame in which
// show time crosses a scene boundary still draws the old scene.
#include "tools/capture/show_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "platform/os/environment.h"
#include "scene/scene.h"
#include "scene/scene_timeline.h"

namespace {

constexpr int kWidth = 64;
constexpr int kHeight = 48;
constexpr int kFps = 20;

class ShowCaptureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static bool started = false;
    if (!started) {
      // Headless whatever this machine has: a hidden window on a shared X display would carry
      // the show's title, which other tests look for.
      platform::unsetEnvironment("DISPLAY");
      platform::unsetEnvironment("WAYLAND_DISPLAY");
      ASSERT_EQ(startCaptureShow("test_tools", {kWidth, kHeight, kFps}), 0);
      started = true;
    }
    timeline = SceneTimeline::instance();
  }

  // Show time at frame k on a clock of 1/kFps per step.
  static double showTimeAt(std::int64_t frame) { return static_cast<double>(frame) / kFps; }

  FrameStepper& stepper = FrameStepper::instance();
  SceneTimeline* timeline = nullptr;
};

TEST_F(ShowCaptureTest, BoundaryFrameDrawsTheOldSceneAndTheNextFrameTheNewOne) {
  ASSERT_GE(timeline->sceneCount, 2u);
  // The first scene boundary still ahead of the show (this test comes first, so that a run of
  // the whole suite in one process still finds one).
  float boundary = 0.0f;
  std::uint32_t next = 0;
  while (next < timeline->sceneCount - 1 && boundary <= timeline->elapsed) {
    boundary += timeline->durations.at(next);
    ++next;
  }
  ASSERT_GT(boundary, timeline->elapsed) << "no boundary left ahead";
  Scene* oldScene = timeline->scenes.at(next - 1);
  Scene* newScene = timeline->scenes.at(next);

  const float step = 1.0f / kFps;
  while (timeline->elapsed + 3.0f * step < boundary) stepper.skipFrame();

  // Draw frame by frame until show time has crossed the boundary.
  std::vector<std::uint8_t> beforePicture;
  Scene* drawn = nullptr;
  do {
    drawn = stepper.drawFrame();
    ASSERT_EQ(drawn, oldScene) << "the old scene must be drawn up to and including the "
                                  "frame that crosses the boundary";
  } while (timeline->elapsed < boundary);
  std::vector<std::uint8_t> boundaryPicture;
  ASSERT_EQ(readFramePixels(&boundaryPicture), "");

  EXPECT_EQ(timeline->current(), newScene);
  EXPECT_EQ(stepper.drawFrame(), newScene);
  std::vector<std::uint8_t> afterPicture;
  ASSERT_EQ(readFramePixels(&afterPicture), "");
  ASSERT_EQ(afterPicture.size(), std::size_t{kWidth} * kHeight * 4);
  EXPECT_NE(afterPicture, boundaryPicture);
}

TEST_F(ShowCaptureTest, FrameKStandsAtKStepsDrawnOrNot) {
  if (stepper.nextFrame() == 0) {
    // Frame 0 is show time 0: drawn, but nothing moves.
    Scene* first = timeline->current();
    const float sceneTime = first->time;
    EXPECT_EQ(stepper.drawFrame(), first);
    EXPECT_EQ(timeline->elapsed, 0.0f);
    EXPECT_EQ(first->time, sceneTime);
  }
  // Drawn and skipped frames move the show alike, one step of 1/fps each.
  for (int i = 0; i < 30; ++i) {
    if (i % 3 == 0) {
      stepper.drawFrame();
    } else {
      stepper.skipFrame();
    }
    const std::int64_t frame = stepper.nextFrame() - 1;
    EXPECT_EQ(timeline->elapsed, static_cast<float>(showTimeAt(frame))) << "frame " << frame;
  }
  const std::int64_t target = stepper.nextFrame() + 17;
  stepper.skipTo(target);
  EXPECT_EQ(stepper.nextFrame(), target);
  EXPECT_EQ(timeline->elapsed, static_cast<float>(showTimeAt(target - 1)));
}

// Far into the show, show time is still exactly k/fps (a sum of float steps is off by a frame or
// more there), and the current scene's own clock has run from the frame before the one that made
// it current, as the show's frame moves it.
TEST_F(ShowCaptureTest, FarFramesStandAtExactlyTheirTime) {
  const std::int64_t target = 250 * kFps + 7;
  ASSERT_LT(stepper.nextFrame(), target);
  stepper.skipTo(target);
  stepper.drawFrame();
  EXPECT_EQ(timeline->elapsed, static_cast<float>(showTimeAt(target)));

  float start = 0.0f;  // where the current scene's span begins, summed as the timeline sums it
  std::uint32_t index = 0;
  while (timeline->scenes.at(index) != timeline->current()) start += timeline->durations.at(index++);
  std::int64_t first = 1;  // the first frame whose show time lies in that span
  while (static_cast<float>(showTimeAt(first)) < start) ++first;
  EXPECT_EQ(timeline->current()->time,
            static_cast<float>(showTimeAt(target) - showTimeAt(first - 1)));
}

}  // namespace

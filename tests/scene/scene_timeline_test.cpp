// The running order: which scene is current at a show time, and the order of the loading build.
#include "scene/scene_timeline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "scene/scene.h"

namespace {

// The show's seventeen durations, in order (seconds).
constexpr float kShowDurations[] = {1.0f, 25.0f, 3.5f, 5.0f,  3.5f, 25.0f, 3.5f, 15.0f, 5.0f,
                                    8.0f, 3.5f,  15.0f, 3.5f, 15.0f, 25.0f, 3.5f, 45.0f};

// A scene that only records the steps made on it; it keeps the default shader variant, so its
// createShaders compiles nothing.
std::vector<std::string>* journal = nullptr;

// init only appends "init <index>" to journal, which it dereferences unchecked, so the fixture
// must point journal at a vector before any scene is built.
class RecordingScene : public Scene {
 public:
  explicit RecordingScene(int index) : index(index) {}
  void init() override { journal->push_back("init " + std::to_string(index)); }
  int index;
};

// SetUp swaps the timeline's static reportProgress and warmUp hooks for capture-free lambdas that
// log into steps; capture-free lambdas convert to plain function pointers. TearDown puts the saved
// hooks back, so later tests see the originals.
class TimelineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    journal = &steps;
    savedProgress = SceneTimeline::reportProgress;
    savedWarmUp = SceneTimeline::warmUp;
    SceneTimeline::reportProgress = [](int done, int total) {
      journal->push_back("progress " + std::to_string(done) + "/" + std::to_string(total));
    };
    // The cast assumes every warmed scene is a RecordingScene, so only timelines of RecordingScene
    // may be built under this fixture.
    SceneTimeline::warmUp = [](Scene* scene) {
      journal->push_back("warm " + std::to_string(static_cast<RecordingScene*>(scene)->index));
    };
  }
  void TearDown() override {
    SceneTimeline::reportProgress = savedProgress;
    SceneTimeline::warmUp = savedWarmUp;
    journal = nullptr;
  }

  // A timeline of the show's durations whose scenes are numbered by position.
  void fillWithShowDurations() {
    for (std::size_t i = 0; i < std::size(kShowDurations); ++i)
      timeline.append(new RecordingScene(static_cast<int>(i)), kShowDurations[i]);
  }
  int currentIndex() { return static_cast<RecordingScene*>(timeline.current())->index; }

  SceneTimeline timeline;
  std::vector<std::string> steps;
  void (*savedProgress)(int, int) = nullptr;
  void (*savedWarmUp)(Scene*) = nullptr;
};

TEST_F(TimelineTest, SelectsTheSceneWhoseSpanHoldsTheShowTime) {
  fillWithShowDurations();
  struct Case {
    float elapsed;
    int position;
  };
  // Scene i covers [start, start + duration). Starts run 0, 1, 26, 29.5, 34.5 and so on, so 86.5
  // opens scene 9, 94.5 opens scene 10 and 160 opens the last scene. Negative, past-the-end and
  // NaN times all yield the last scene.
  const Case cases[] = {
      {0.0f, 0},     {0.999f, 0},    {1.0f, 1},      {25.999f, 1},   {26.0f, 2},
      {29.4999f, 2}, {29.5f, 3},     {34.5f, 4},     {86.5f, 9},     {94.4999f, 9},
      {94.5f, 10},   {159.999f, 15}, {160.0f, 16},   {205.0f, 16},   {10000.0f, 16},
      {-1.0f, 16},   {std::numeric_limits<float>::quiet_NaN(), 16},
  };
  for (const Case& c : cases) {
    timeline.elapsed = c.elapsed;
    EXPECT_EQ(currentIndex(), c.position) << "elapsed " << c.elapsed;
  }
}

TEST_F(TimelineTest, EveryStartInstantBelongsToItsSceneAndEveryEndToTheNext) {
  fillWithShowDurations();
  float start = 0.0f;
  for (std::size_t i = 0; i + 1 < std::size(kShowDurations); ++i) {
    timeline.elapsed = start;
    EXPECT_EQ(currentIndex(), static_cast<int>(i)) << "start of " << i;
    // nextafter towards 0 gives the largest float below the end, the last instant at which the
    // scene must still be current; the loop skips the last scene, which has no next.
    timeline.elapsed = std::nextafter(start + kShowDurations[i], 0.0f);
    EXPECT_EQ(currentIndex(), static_cast<int>(i)) << "just before the end of " << i;
    start += kShowDurations[i];
  }
  EXPECT_EQ(start, 160.0f);
}

TEST_F(TimelineTest, OneSceneIsCurrentAtEveryTime) {
  timeline.append(new RecordingScene(7), 1.0f);
  for (float elapsed : {-5.0f, 0.0f, 0.5f, 1.0f, 1000.0f}) {
    timeline.elapsed = elapsed;
    EXPECT_EQ(currentIndex(), 7);
  }
}

// Seventeen appends leave both arrays at 32, the smallest power of two that holds 17.
TEST_F(TimelineTest, AppendGrowsBothArraysToPowersOfTwo) {
  fillWithShowDurations();
  EXPECT_EQ(timeline.sceneCount, 17u);
  EXPECT_EQ(timeline.scenes.capacity, 32u);
  EXPECT_EQ(timeline.durations.capacity, 32u);
  EXPECT_EQ(timeline.durations.at(16), 45.0f);
}

TEST(ShowTimeline, AskingForItBuildsNothingUntilItIsLoaded) {
  // Code that only looks at the timeline (a key, a timing mark) must never start a build.
  SceneTimeline* timeline = SceneTimeline::instance();
  EXPECT_EQ(timeline->sceneCount, 0u);
  // A second call returns the same pointer and still leaves the timeline empty.
  EXPECT_EQ(SceneTimeline::instance(), timeline);
  EXPECT_EQ(timeline->sceneCount, 0u);
}

Scene* makeRecordingScene() {
  // The counter is static, so indices keep rising across tests; the build test therefore reads the
  // first index off the built timeline instead of assuming 0.
  static int next = 0;
  return new RecordingScene(next++);
}

TEST_F(TimelineTest, BuildPreparesTheLoadingSceneFirstThenShadersThenResources) {
  const SceneTimeline::Row rows[] = {
      {makeRecordingScene, 1.0f}, {makeRecordingScene, 2.0f}, {makeRecordingScene, 3.0f}};
  timeline.buildFrom(rows, std::size(rows));

  ASSERT_EQ(timeline.sceneCount, 3u);
  const int first = static_cast<RecordingScene*>(timeline.scenes.at(0))->index;
  const auto scene = [first](int i) { return std::to_string(first + i); };
  // Three rows give six steps, two per row. The loading scene (row 0) is initialised and reported
  // as 0/6, the other rows' shaders count 1 and 2, and step 3 is never reported. Each remaining
  // row's init and warm-up then report 4 and 5.
  const std::vector<std::string> expected = {
      "init " + scene(0), "progress 0/6",                          // loading scene
      "progress 1/6",     "progress 2/6",                          // shaders of 1 and 2
      "init " + scene(1), "warm " + scene(1), "progress 4/6",      // resources of 1
      "init " + scene(2), "warm " + scene(2), "progress 5/6",      // resources of 2
  };
  EXPECT_EQ(steps, expected);
  EXPECT_EQ(timeline.durations.at(2), 3.0f);
}

TEST_F(TimelineTest, TheShowsProgressValuesSkipTheMiddleStep) {
  // Seventeen rows give 34 steps. The reported counts are 0, then 1 to 16 for the shaders, then 18
  // to 33, with 17 never reported.
  std::vector<SceneTimeline::Row> rows(17, SceneTimeline::Row{makeRecordingScene, 1.0f});
  timeline.buildFrom(rows.data(), rows.size());

  std::vector<std::string> progress;
  for (const std::string& step : steps)
    if (step.rfind("progress", 0) == 0) progress.push_back(step.substr(9));
  std::vector<std::string> expected = {"0/34"};
  for (int done = 1; done <= 16; ++done) expected.push_back(std::to_string(done) + "/34");
  for (int done = 18; done <= 33; ++done) expected.push_back(std::to_string(done) + "/34");
  EXPECT_EQ(progress, expected);
}

}  // namespace

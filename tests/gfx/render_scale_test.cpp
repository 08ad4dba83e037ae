// The render scale's rule, fed with frame times from a model renderer whose frame time is a
// fixed overhead plus a cost per pixel shaded (time = overhead + fullCost * share of the pixels),
// as a software rasterizer behaves, or with given sequences of frame times.
#include "gfx/render_scale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr float kBudget = RenderScaleChooser::kDefaultBudgetMs;

struct ModelCase {
  const char* name;
  float fullCostMs;   // full-size cost of the part that follows the pixel count
  float overheadMs;   // per frame, whatever the scale
  float jitter;       // every other frame costs this fraction more (0: steady)
  float predictedMs;  // what the loading probe predicted (0: nothing known)
  // Expected after the run:
  bool full;          // still at full size
  int maxChanges;     // level changes over the whole run
};

struct RunResult {
  int changes = 0;
  int finalLevel = 0;
  int changesInSecondHalf = 0;
  std::vector<float> times;
};

RunResult runModel(const ModelCase& c, int frames) {
  RenderScaleChooser chooser;
  chooser.start(c.predictedMs);
  RunResult result;
  int level = chooser.level();
  for (int i = 0; i < frames; ++i) {
    float t = c.overheadMs + c.fullCostMs * RenderScaleChooser::pixelShare(chooser.level());
    if (i % 2 == 1) t *= 1.0f + c.jitter;
    result.times.push_back(t);
    chooser.observe(t);
    if (chooser.level() != level) {
      ++result.changes;
      if (i >= frames / 2) ++result.changesInSecondHalf;
      level = chooser.level();
    }
  }
  result.finalLevel = chooser.level();
  return result;
}

TEST(RenderScaleChooser, ModelRenderersSettleWithinBudgetAndFastOnesStayFull) {
  const ModelCase cases[] = {
      // A GPU: a few milliseconds, also with jitter; never leaves full size.
      {"gpu", 4.0f, 1.0f, 0.5f, 0.0f, true, 0},
      {"gpu predicted fast", 4.0f, 1.0f, 0.0f, 5.0f, true, 0},
      // Just within budget at full size, jittering up to the budget: stays full.
      {"at the budget", 70.0f, 0.0f, 0.14f, 0.0f, true, 0},
      // Software renderers of the worlds (full-size costs measured on two cores).
      {"world 13", 232.0f, 3.0f, 0.0f, 0.0f, false, 2},
      {"world 8", 354.0f, 3.0f, 0.2f, 0.0f, false, 3},
      {"world 6", 1819.0f, 3.0f, 0.2f, 0.0f, false, 3},
      {"world 11 predicted", 3183.0f, 3.0f, 0.1f, 3000.0f, false, 2},
      // So slow that even the smallest scale is over budget: it goes to the bottom and stays.
      {"hopeless", 40000.0f, 5.0f, 0.0f, 0.0f, false, 2},
  };
  for (const ModelCase& c : cases) {
    SCOPED_TRACE(c.name);
    const RunResult run = runModel(c, 200);
    EXPECT_EQ(run.finalLevel == 0, c.full);
    EXPECT_LE(run.changes, c.maxChanges);
    EXPECT_EQ(run.changesInSecondHalf, 0) << "the scale keeps moving";
    if (c.fullCostMs * RenderScaleChooser::pixelShare(RenderScaleChooser::kLevelCount - 1) <
        kBudget / 2) {
      // Reachable: the settled frames keep within the budget.
      for (std::size_t i = run.times.size() - 20; i < run.times.size(); ++i)
        EXPECT_LE(run.times[i], kBudget) << "frame " << i;
    } else {
      EXPECT_EQ(run.finalLevel, RenderScaleChooser::kLevelCount - 1);
    }
  }
}

TEST(RenderScaleChooser, GivenFrameTimeSequences) {
  struct SequenceCase {
    const char* name;
    float predictedMs;
    std::vector<float> times;  // frame times fed in order
    int expectedLevel;
  };
  const SequenceCase cases[] = {
      // One hitch does not leave full size; two frames in a row over budget do.
      {"one hitch", 0.0f, {10, 10, 150, 10, 10, 10}, 0},
      {"hitches apart", 0.0f, {10, 200, 10, 200, 10, 200, 10}, 0},
      // 160 ms: 100 on the checkerboard (5/8 of the cost), too much; 57 at scale 2^(-3/4).
      {"two slow frames", 0.0f, {10, 160, 160}, 2},
      // 95 ms: 59 on the checkerboard, within three quarters of the budget.
      {"a little slow", 0.0f, {10, 95, 95}, RenderScaleChooser::kCheckerboardLevel},
      // One frame far over the budget is enough: a scene's first frame must not take its slot.
      {"first frame of seconds", 0.0f, {3200}, RenderScaleChooser::kLevelCount - 1},
      // A prediction within the budget starts full; one over it starts at the level it needs.
      {"predicted within budget", 79.0f, {}, 0},
      {"predicted slow", 230.0f, {}, 3},  // scale 1/2
      // Up again only after four frames, and only as far as the slowest of them allows.
      {"cheaper again", 230.0f, {14, 14, 14}, 3},
      {"cheaper for four frames", 230.0f, {14, 14, 14, 14}, 0},
      {"cheaper but one slower", 230.0f, {14, 14, 40, 14}, 2},
      // In the gap between the rules (over half the budget, within it): stays.
      {"in the gap", 230.0f, {55, 75, 60, 79, 58, 70, 66, 77}, 3},
  };
  for (const SequenceCase& c : cases) {
    SCOPED_TRACE(c.name);
    RenderScaleChooser chooser;
    chooser.start(c.predictedMs);
    for (float t : c.times) chooser.observe(t);
    EXPECT_EQ(chooser.level(), c.expectedLevel);
  }
}

TEST(RenderScaleChooser, LevelsAndSizes) {
  // Full size, the checkerboard (half the pixels on the window's own grid and the gaps it
  // cannot fill, so more than half the cost), smaller pictures.
  EXPECT_EQ(RenderScaleChooser::pixelShare(0), 1.0f);
  EXPECT_EQ(RenderScaleChooser::levelScale(0), 1.0f);
  EXPECT_GT(RenderScaleChooser::pixelShare(RenderScaleChooser::kCheckerboardLevel), 0.5f);
  EXPECT_EQ(RenderScaleChooser::levelScale(RenderScaleChooser::kCheckerboardLevel), 1.0f);
  EXPECT_EQ(RenderScaleChooser::levelScale(3), 0.5f);
  EXPECT_EQ(RenderScaleChooser::pixelShare(3), 0.25f);
  EXPECT_EQ(RenderScaleChooser::levelScale(RenderScaleChooser::kLevelCount - 1), 0.125f);
  for (int k = 1; k < RenderScaleChooser::kLevelCount; ++k)
    EXPECT_LT(RenderScaleChooser::pixelShare(k), RenderScaleChooser::pixelShare(k - 1));
  for (int k = RenderScaleChooser::kCheckerboardLevel + 1; k < RenderScaleChooser::kLevelCount;
       ++k) {
    const float s = RenderScaleChooser::levelScale(k);
    EXPECT_FLOAT_EQ(RenderScaleChooser::pixelShare(k), s * s);
  }
  EXPECT_EQ(RenderScaleChooser::scaledSize(1024, 1.0f), 1024u);
  EXPECT_EQ(RenderScaleChooser::scaledSize(1024, 0.5f), 512u);
  EXPECT_EQ(RenderScaleChooser::scaledSize(768, 0.125f), 96u);
  EXPECT_EQ(RenderScaleChooser::scaledSize(3, 0.125f), 1u);  // never empty
}

}  // namespace

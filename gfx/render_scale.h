// The render scale of the screen-filling passes: a slow renderer (a software rasterizer on a
// few cores) draws the ray-marched worlds into a smaller picture that present scales up, so that
// the show stays fluid; a renderer that keeps within the frame budget at full size is never
// touched. Frame times in, a scale out; nothing here draws.
//
// A pass's cost follows its pixel count, so a frame time measured at one scale predicts the time
// at another (time ~ scale squared). The scale moves between fixed levels, each a quarter octave
// of pixel count apart (scale 2^(-k/4)), down to an eighth of the window's side:
//  - down only when two frames in a row at the current level were over the budget (or one frame
//    far over it), straight to the level predicted to take about three quarters of the budget;
//  - up only after several frames at the level, when even the slowest of them predicts that a
//    larger level stays within three quarters of the budget.
// The gap between the two rules is wider than one level's step, so the scale settles instead of
// swapping between two sizes.
#pragma once

#include <cstdint>

class RenderScaleChooser {
 public:
  static constexpr float kDefaultBudgetMs = 80.0f;  // longest frame, milliseconds
  static constexpr int kLevelCount = 13;            // scale 1 down to 1/8
  // Frames at a level before it may move up, and frames over budget before it moves down.
  static constexpr int kFramesBeforeUp = 4;
  static constexpr int kFramesBeforeDown = 2;

  explicit RenderScaleChooser(float budgetMs = kDefaultBudgetMs);

  // Starts over from a prediction of the full-size frame time in milliseconds (a small timed
  // draw made while loading); 0 or less when nothing is known, which starts at full size.
  // A prediction within the budget always starts at full size.
  void start(float predictedFullSizeMs);
  // Takes the time of one frame drawn at the current scale().
  void observe(float frameMs);

  int level() const { return level_; }
  float scale() const { return levelScale(level_); }

  // The scale of level k: 2^(-k/4).
  static float levelScale(int level);
  // Pixels along a side of the window's size at a scale: rounded, at least 1.
  static std::uint32_t scaledSize(std::uint32_t fullSize, float scale);

 private:
  // The largest scale (smallest level) whose predicted time is within target, given a full-size
  // cost; never below the last level.
  int levelFor(float fullSizeMs, float targetMs) const;
  void moveTo(int level);

  float budgetMs_;
  int level_ = 0;
  int framesAtLevel_ = 0;
  int overBudgetInRow_ = 0;
  float recentMs_[kFramesBeforeUp] = {};  // the latest frame times at this level, newest last
};

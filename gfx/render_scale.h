// The render scale of the screen-filling passes: a slow renderer (a software rasterizer on a
// few cores) draws the ray-marched worlds into a smaller picture that present scales up, so that
// the show stays fluid; a renderer that keeps within the frame budget at full size is never
// touched. Frame times in, a scale out; nothing here draws.
//
// A pass's cost follows the number of pixels it shades, so a frame time measured at one level
// predicts the time at another (time ~ the level's share of the window's pixels). The levels:
// full size; then the checkerboard, which shades half the pixels on the window's own grid, fills
// each gap from its four neighbours and shades in full the gaps amid neighbours that disagree
// (thin lines, dots): about five eighths of the full-size cost, and much sharper than a smaller
// picture of as many pixels, so the scaled levels of one half and more of the pixels are left
// out; then smaller pictures at scale 2^(-k/4), k = 3 to 12, down to an eighth of the window's
// side:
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
  static constexpr int kLevelCount = 12;            // full size down to scale 1/8
  static constexpr int kCheckerboardLevel = 1;
  // The checkerboard's cost as a share of full size: the half it draws, the fill, and the gaps it
  // shades in full (a tenth to a quarter of the picture's 4 x 2 blocks where the world has fine
  // detail).
  static constexpr float kCheckerboardShare = 0.625f;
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

  // The share of the full-size cost that level k takes: 1, kCheckerboardShare, then the share
  // of the window's pixels a smaller picture has, 2^(-(k+1)/2).
  static float pixelShare(int level);
  // The side of level k's picture as a fraction of the window's: 1 for full size and for the
  // checkerboard, which shades on the window's grid; 2^(-(k+1)/4) for the smaller pictures.
  static float levelScale(int level);
  // Pixels along a side of the window's size at a scale: rounded, at least 1.
  static std::uint32_t scaledSize(std::uint32_t fullSize, float scale);

 private:
  // The largest share (smallest level) whose predicted time is within target, given a full-size
  // cost; never below the last level.
  int levelFor(float fullSizeMs, float targetMs) const;
  void moveTo(int level);

  float budgetMs_;
  int level_ = 0;
  int framesAtLevel_ = 0;
  int overBudgetInRow_ = 0;
  float recentMs_[kFramesBeforeUp] = {};  // the latest frame times at this level, newest last
};

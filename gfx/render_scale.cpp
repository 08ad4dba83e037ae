// The render scale's rule: fixed levels, predictions from the pixel count, a wide gap between
// the rule that lowers the scale and the rule that raises it.
#include "gfx/render_scale.h"

#include <algorithm>
#include <cmath>

namespace {

// A level is aimed at this share of the budget, leaving room for frames that cost more than
// the one measured.
constexpr float kTargetShare = 0.75f;
// One frame this far over the budget is enough to lower the scale at once: a scene whose first
// frame takes seconds must not spend its slot on a second one.
constexpr float kFarOverBudget = 4.0f;

}  // namespace

RenderScaleChooser::RenderScaleChooser(float budgetMs) : budgetMs_(budgetMs) {}

float RenderScaleChooser::pixelShare(int level) {
  if (level <= 0) return 1.0f;
  if (level == kCheckerboardLevel) return kCheckerboardShare;
  return static_cast<float>(std::exp2(-0.5 * static_cast<double>(level + 1)));
}

float RenderScaleChooser::levelScale(int level) {
  if (level <= kCheckerboardLevel) return 1.0f;
  return static_cast<float>(std::exp2(-0.25 * static_cast<double>(level + 1)));
}

std::uint32_t RenderScaleChooser::scaledSize(std::uint32_t fullSize, float scale) {
  if (scale >= 1.0f) return fullSize;
  const auto size = static_cast<std::uint32_t>(std::lround(static_cast<double>(fullSize) * scale));
  return std::max<std::uint32_t>(size, 1);
}

int RenderScaleChooser::levelFor(float fullSizeMs, float targetMs) const {
  for (int k = 0; k < kLevelCount; ++k) {
    if (fullSizeMs * pixelShare(k) <= targetMs) return k;
  }
  return kLevelCount - 1;
}

void RenderScaleChooser::moveTo(int level) {
  level_ = std::clamp(level, 0, kLevelCount - 1);
  framesAtLevel_ = 0;
  overBudgetInRow_ = 0;
}

void RenderScaleChooser::start(float predictedFullSizeMs) {
  if (!(predictedFullSizeMs > budgetMs_)) {  // within budget, unknown, or not a number
    moveTo(0);
    return;
  }
  moveTo(levelFor(predictedFullSizeMs, kTargetShare * budgetMs_));
}

void RenderScaleChooser::observe(float frameMs) {
  if (!(frameMs >= 0.0f)) return;  // a clock that went backwards tells nothing
  const float share = pixelShare(level_);

  for (int k = 1; k < kFramesBeforeUp; ++k) recentMs_[k - 1] = recentMs_[k];
  recentMs_[kFramesBeforeUp - 1] = frameMs;
  ++framesAtLevel_;

  if (frameMs > budgetMs_) {
    ++overBudgetInRow_;
    if (overBudgetInRow_ >= kFramesBeforeDown || frameMs > kFarOverBudget * budgetMs_) {
      // Predict from the cheaper of the frames over budget, so that one slow outlier does not
      // push the scale further down than the scene needs.
      float cheapest = frameMs;
      for (int k = kFramesBeforeUp - std::min(overBudgetInRow_, kFramesBeforeUp);
           k < kFramesBeforeUp; ++k) {
        cheapest = std::min(cheapest, recentMs_[k]);
      }
      const int down = levelFor(cheapest / share, kTargetShare * budgetMs_);
      moveTo(std::max(down, level_ + 1));
    }
    return;
  }
  overBudgetInRow_ = 0;

  if (level_ == 0 || framesAtLevel_ < kFramesBeforeUp) return;
  const float slowest = *std::max_element(recentMs_, recentMs_ + kFramesBeforeUp);
  const int up = levelFor(slowest / share, kTargetShare * budgetMs_);
  if (up < level_) moveTo(up);
}

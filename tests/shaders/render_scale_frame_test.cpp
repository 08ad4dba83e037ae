// Frames drawn at a reduced render scale: a world and the fractal zoom drawn at half the
// window's side and scaled up look like the full-size frame (compared at half size, where both
// are box-filtered), while a frame of another moment does not; a checkerboard frame has exactly
// the full-size frame's pixels where it draws, and its fill pass fills the gaps along edges and
// leaves the blocks at thin detail to the scene's own pass, which shades them as at full size; at
// full size the frame is the same bit for bit with render scale on or off, and slow frames take
// the scale down.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <vector>

#include "gfx/device.h"
#include "gfx/frame.h"
#include "gfx/frame_scale.h"
#include "gfx/render_scale.h"
#include "shaders/scene_mandelbrot.h"
#include "tests/shaders/frame_support.h"
#include "tests/support/headless_device.h"

namespace {

using shader_tests::drawFrame;
using shader_tests::kHeight;
using shader_tests::kWidth;

constexpr int kHalfLevel = 3;  // scale 1/2
constexpr int kCheckerboard = RenderScaleChooser::kCheckerboardLevel;

// Clocks for the render scale that move 10 ms or 1 s per reading: every frame fast or slow.
double fastFrames() {
  static double now = 0.0;
  return now += 0.010;
}
double slowFrames() {
  static double now = 0.0;
  return now += 1.0;
}

// Mean of the 2 x 2 boxes: the picture at half the side.
std::vector<int> halve(const std::vector<std::uint8_t>& rgba) {
  std::vector<int> half;
  for (int y = 0; y < kHeight; y += 2) {
    for (int x = 0; x < kWidth; x += 2) {
      for (int c = 0; c < 3; ++c) {
        int sum = 0;
        for (int dy = 0; dy < 2; ++dy)
          for (int dx = 0; dx < 2; ++dx) sum += rgba[((y + dy) * kWidth + x + dx) * 4 + c];
        half.push_back(sum / 4);
      }
    }
  }
  return half;
}

double meanDifference(const std::vector<int>& a, const std::vector<int>& b) {
  double sum = 0.0;
  for (std::size_t i = 0; i < a.size(); ++i) sum += std::abs(a[i] - b[i]);
  return sum / static_cast<double>(a.size());
}

// The back buffer's colour before a fixture's checkerboard frame is completed over it.
constexpr float kCleared[4] = {1.0f, 0.0f, 1.0f, 1.0f};

// The picture made from a checkerboard frame's drawn half (the fixture holds the picture's pixel
// (2i + y mod 2, y) at (i, y)) by the fill alone, over a back buffer cleared to kCleared.
std::vector<std::uint8_t> completeWithoutScene(const cpu_df::Texture& fixture) {
  gpu::ShaderResourceView* view = shader_tests::makeView(fixture);
  gpu::clearRenderTargetView(immediateContext, renderTargetView, kCleared);
  completeCheckerboardFrame(nullptr, view);
  view->release();
  std::uint32_t width = 0, height = 0;
  return testing_support::readBackBuffer(&width, &height);
}

class RenderScaleFrame : public ::testing::Test {
 protected:
  void SetUp() override { shader_tests::startDevice(); }
  void TearDown() override {
    setFixedRenderScaleLevel(-1);
    enableRenderScale(false);
    renderScaleClock = savedClock;
  }
  double (*savedClock)() = renderScaleClock;

  // The frame at scene time t, full size and at half scale, and a full-size frame at another
  // time as the yardstick of a real difference.
  struct Frames {
    std::vector<int> full, scaled, other;
  };
  Frames draw(Scene* scene, float t, float otherT) {
    Frames frames;
    scene->time = t;
    frames.full = halve(drawFrame(scene));
    setFixedRenderScaleLevel(kHalfLevel);
    frames.scaled = halve(drawFrame(scene));
    setFixedRenderScaleLevel(-1);
    scene->time = otherT;
    frames.other = halve(drawFrame(scene));
    return frames;
  }
};

TEST_F(RenderScaleFrame, HalfScaleFramesLookLikeTheFullSizeFrame) {
  SceneMandelbrot* zoom = new SceneMandelbrot();
  zoom->createShaders();
  zoom->init();
  struct Case {
    const char* name;
    Scene* scene;
    float t, otherT;
  };
  const Case cases[] = {
      {"world 8", shader_tests::makeWorld("8"), 3.0f, 9.0f},
      {"world 4", shader_tests::makeWorld("4"), 2.0f, 6.0f},
      // Without keeping its framing the zoom would show a quarter of the picture, twice as near.
      {"fractal zoom", zoom, 2.0f, 2.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Frames frames = draw(c.scene, c.t, c.otherT);
    const double scaledOff = meanDifference(frames.scaled, frames.full);
    const double otherOff = meanDifference(frames.other, frames.full);
    EXPECT_LT(scaledOff, 12.0) << "the half-scale frame is not the same picture";
    EXPECT_GT(otherOff, 2.0 * scaledOff) << "the yardstick frame is too close to tell";
    EXPECT_GT(scaledOff, 0.0) << "half scale drew a full-size frame";
  }
}

TEST_F(RenderScaleFrame, CheckerboardFramesDrawTheFullSizePixelsAndFillTheRest) {
  SceneMandelbrot* zoom = new SceneMandelbrot();
  zoom->createShaders();
  zoom->init();
  struct Case {
    const char* name;
    Scene* scene;
    float t, otherT;
  };
  const Case cases[] = {
      {"world 12", shader_tests::makeWorld("12"), 3.0f, 9.0f},
      {"world 6", shader_tests::makeWorld("6"), 9.0f, 2.0f},
      {"fractal zoom", zoom, 2.0f, 2.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.scene->time = c.t;
    const std::vector<std::uint8_t> full = drawFrame(c.scene);
    // Drawn in between, so that no pixel of the full-size frame is still in the back buffer.
    c.scene->time = c.otherT;
    const std::vector<std::uint8_t> other = drawFrame(c.scene);
    c.scene->time = c.t;
    setFixedRenderScaleLevel(kCheckerboard);
    const std::vector<std::uint8_t> checkerboard = drawFrame(c.scene);
    setFixedRenderScaleLevel(-1);
    EXPECT_NEAR(lastFrameRenderScale(),
                std::sqrt(RenderScaleChooser::pixelShare(kCheckerboard)), 1e-4f);
    // The drawn half: the very rays of the full-size frame, bit for bit.
    int drawnOff = 0;
    for (int y = 0; y < kHeight; ++y) {
      for (int x = (y & 1); x < kWidth; x += 2) {
        const std::size_t i = (static_cast<std::size_t>(y) * kWidth + x) * 4;
        for (int ch = 0; ch < 4; ++ch) drawnOff += checkerboard[i + ch] != full[i + ch];
      }
    }
    EXPECT_EQ(drawnOff, 0);
    // Gaps amid neighbours of widely different brightness (thin lines, hard edges) are shaded in
    // full, exactly as at full size; the others are filled, so not all of them come out exact.
    int amidSpread = 0, amidSpreadOff = 0, gapsExact = 0, gaps = 0;
    for (int y = 1; y + 1 < kHeight; ++y) {
      for (int x = 1 + (y & 1); x + 1 < kWidth; x += 2) {
        auto luma = [&](int px, int py) {
          const auto p = testing_support::pixelAt(full, kWidth, px, py);
          return 0.299 * p.r + 0.587 * p.g + 0.114 * p.b;
        };
        const double around[] = {luma(x - 1, y), luma(x + 1, y), luma(x, y - 1), luma(x, y + 1)};
        const auto [lo, hi] = std::minmax_element(std::begin(around), std::end(around));
        const std::size_t i = (static_cast<std::size_t>(y) * kWidth + x) * 4;
        const bool exact = std::equal(&checkerboard[i], &checkerboard[i + 3], &full[i]);
        ++gaps;
        gapsExact += exact;
        if (*hi - *lo > 0.4 * 255) {
          ++amidSpread;
          amidSpreadOff += !exact;
        }
      }
    }
    EXPECT_EQ(amidSpreadOff, 0) << "of " << amidSpread;
    EXPECT_LT(gapsExact, gaps) << "the checkerboard frame was drawn at full size";
    // The filled half: close to the full-size picture, not merely to any picture of the scene.
    const double fillOff = meanDifference(halve(checkerboard), halve(full));
    const double otherOff = meanDifference(halve(other), halve(full));
    EXPECT_LT(fillOff, 8.0);
    EXPECT_GT(otherOff, 2.0 * fillOff);
  }
}

TEST_F(RenderScaleFrame, CheckerboardFillFollowsEdgesAndReachesThePictureBorder) {
  // The picture the checkerboard stands for: a sharp upright edge in red between two flat halves,
  // green rising from row to row, blue rising across the columns. The fixture holds its drawn
  // pixels, (2i + y mod 2, y) at (i, y).
  auto picture = [](int x, int y) {
    return cpu_df::Vec4{x < kWidth / 2 + 1 ? 0.2f : 0.8f, 0.1f + 0.02f * y, 0.2f + 0.01f * x, 1};
  };
  // Square, as the texture helper makes them; the pass reads kWidth / 2 columns of kHeight rows.
  const cpu_df::Texture fixture = shader_tests::makeTexture(kWidth, [&](int i, int y) {
    const int x = 2 * i + (y & 1);
    return x < kWidth && y < kHeight ? picture(x, y) : cpu_df::Vec4{0, 0, 0, 1};
  });
  const std::vector<std::uint8_t> rgba = completeWithoutScene(fixture);

  int off = 0;
  int worst = 0;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const auto seen = testing_support::pixelAt(rgba, kWidth, x, y);
      const cpu_df::Vec4 want = picture(x, y);
      const int d = std::max({std::abs(seen.r - shader_tests::toByte(want.x)),
                              std::abs(seen.g - shader_tests::toByte(want.y)),
                              std::abs(seen.b - shader_tests::toByte(want.z))});
      const bool drawn = ((x + y) & 1) == 0;
      if (drawn ? d != 0 : d > 10) ++off;
      worst = std::max(worst, d);
    }
  }
  // A plain mean of the four neighbours would miss by 38 steps at the edge, and a gap at the
  // border filled with black by far more.
  EXPECT_EQ(off, 0) << "worst difference " << worst;
}

TEST_F(RenderScaleFrame, CheckerboardFillLeavesTheBlocksAtThinDetailToTheScene) {
  // A bright field with thin dark detail that the checkerboard's grid cuts through. A gap with a
  // dark neighbour is left as the back buffer held it, for the scene's own pass to shade, and so
  // is every gap of its block of 4 x 2 pixels (blocks at multiples of 4 and 2), which costs that
  // pass nothing more; a mean of the four neighbours would draw a line through such a gap half
  // as dark as it is. Every other gap is filled.
  constexpr float kField = 0.9f, kDark = 0.05f;
  struct Case {
    const char* name;
    bool (*dark)(int x, int y);
  };
  const Case cases[] = {
      {"upright line", [](int x, int) { return x == 20; }},
      {"line across", [](int, int y) { return y == 17; }},
      {"dot", [](int x, int y) { return x == 24 && y == 18; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto gapBesideDark = [&](int x, int y) {
      return ((x + y) & 1) == 1 &&
             ((x > 0 && c.dark(x - 1, y)) || (x + 1 < kWidth && c.dark(x + 1, y)) ||
              (y > 0 && c.dark(x, y - 1)) || (y + 1 < kHeight && c.dark(x, y + 1)));
    };
    auto blockLeftOut = [&](int x, int y) {
      for (int by = y & ~1; by < (y & ~1) + 2; ++by)
        for (int bx = x & ~3; bx < (x & ~3) + 4; ++bx)
          if (gapBesideDark(bx, by)) return true;
      return false;
    };
    const std::vector<std::uint8_t> rgba =
        completeWithoutScene(shader_tests::makeTexture(kWidth, [&](int i, int y) {
          const float v = c.dark(2 * i + (y & 1), y) ? kDark : kField;
          return cpu_df::Vec4{v, v, v, 1};
        }));

    int leftOut = 0, off = 0;
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        const auto seen = testing_support::pixelAt(rgba, kWidth, x, y);
        const bool drawn = ((x + y) & 1) == 0;
        if (!drawn && blockLeftOut(x, y)) {
          const bool asCleared = seen.r == 255 && seen.g == 0 && seen.b == 255;
          leftOut += asCleared;
          off += !asCleared;
        } else {
          const int want = shader_tests::toByte(drawn && c.dark(x, y) ? kDark : kField);
          off += std::abs(seen.r - want) > 1 || seen.g != seen.r || seen.b != seen.r;
        }
      }
    }
    EXPECT_GT(leftOut, 0);
    EXPECT_EQ(off, 0);
  }
}

TEST_F(RenderScaleFrame, FullSizeFramesAreTheSameWithRenderScaleOnOrOff) {
  Scene* world = shader_tests::makeWorld("8");
  world->time = 4.0f;
  const std::vector<std::uint8_t> off = drawFrame(world);
  enableRenderScale(true);
  renderScaleClock = fastFrames;
  // Frames within the budget: the chooser stays at full size, and the frame is drawn as ever.
  std::vector<std::uint8_t> on;
  for (int i = 0; i < 6; ++i) on = drawFrame(world);
  EXPECT_EQ(renderScaleLevelFor(world), 0);
  EXPECT_EQ(lastFrameRenderScale(), 1.0f);
  EXPECT_TRUE(on == off);

  // Slow frames of that scene take it off full size; a mesh scene stays full.
  renderScaleClock = slowFrames;
  drawFrame(world);
  drawFrame(world);
  EXPECT_GT(renderScaleLevelFor(world), 0);
  EXPECT_LT(lastFrameRenderScale(), 1.0f);
  Scene meshes;
  EXPECT_EQ(renderScaleLevelFor(&meshes), 0);
}

}  // namespace

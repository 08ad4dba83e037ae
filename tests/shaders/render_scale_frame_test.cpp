// Frames drawn at a reduced render scale: a world and the fractal zoom drawn at half the
// window's side and scaled up look like the full-size frame (compared at half size, where both
// are box-filtered), while a frame of another moment does not; at full size the frame is the
// same bit for bit with render scale on or off, and slow frames take the scale down.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "gfx/frame.h"
#include "gfx/frame_scale.h"
#include "gfx/render_scale.h"
#include "shaders/scene_mandelbrot.h"
#include "tests/shaders/frame_support.h"

namespace {

using shader_tests::drawFrame;
using shader_tests::kHeight;
using shader_tests::kWidth;

constexpr int kHalfLevel = 4;  // scale 1/2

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

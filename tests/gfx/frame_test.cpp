// Frames drawn headless on the reference driver and read back: the clock, the boundary frame,
// the loading bar, the fractal zoom and mesh shading.
#include "gfx/frame.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdlib>
#include <string>

#include "gfx/device.h"
#include "gfx/frame_scale.h"
#include "gfx/heard_time.h"
#include "gfx/render_scale.h"
#include "host/main_window.h"
#include "host/window_procedure.h"
#include "platform/window/window.h"
#include "scene/animated_float.h"
#include "scene/mesh.h"
#include "scene/scene.h"
#include "scene/scene_timeline.h"
#include "shaders/scene_loading.h"
#include "tests/support/headless_device.h"

namespace {

using testing_support::pixelAt;
using testing_support::readBackBuffer;

// The headless device is started at this size for every test, so the pixel positions, the bar
// geometry and the projection's 0.75 (120 / 160) below are worked out for 160 by 120.
constexpr int kWidth = 160;
constexpr int kHeight = 120;

// Once useFakeTicks installs readFakeTicks as frameTickSource, this is the millisecond count
// renderFrame reads; tests move it directly between frames.
std::uint32_t fakeTicks = 0;
std::uint32_t readFakeTicks() { return fakeTicks; }

class FrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing_support::startHeadlessDevice(kWidth, kHeight);
    timeline = SceneTimeline::load();  // builds the show once
    paused = true;
  }
  // Puts back the globals the tests change (pause, driver type, tick source), so a following test
  // starts on the reference driver's clock whatever the last one did.
  void TearDown() override {
    paused = true;
    driverType = gpu::DriverType::Reference;
    frameTickSource = readShowTimeCounter;
  }
  // Switches the clock to a millisecond counter the test controls.
  void useFakeTicks(std::uint32_t first) {
    // Leaving the reference driver type is what makes renderFrame take its time from
    // frameTickSource. Zero in firstTick lets the next frame take the current count as its start:
    // with 5000 ticks the first frame stores 5000 and shows time 0.
    driverType = gpu::DriverType::Software;
    frameTickSource = readFakeTicks;
    firstTick = 0;
    currentTime = previousTime = 0.0f;
    fakeTicks = first;
  }
  // Scene 0 is the loading scene: it is cast to SceneLoading for its progress and is the current
  // scene while elapsed is under 1.
  Scene* loadingScene() { return timeline->scenes.at(0); }

  SceneTimeline* timeline = nullptr;
};

// m[0][0] is height over width, 120 / 160 = 0.75, the rule the resize test checks at other sizes;
// the two other terms are compared bit for bit.
TEST_F(FrameTest, DeviceMatchesTheWindowAndItsProjection) {
  EXPECT_EQ(clientWidth, static_cast<std::uint32_t>(kWidth));
  EXPECT_EQ(clientHeight, static_cast<std::uint32_t>(kHeight));
  EXPECT_EQ(projectionMatrix.m[0][0], 0.75f);
  EXPECT_EQ(projectionMatrix.m[1][1], 1.0f);
  EXPECT_EQ(std::bit_cast<std::uint32_t>(projectionMatrix.m[2][2]), 0xBF800347u);
  EXPECT_EQ(projectionMatrix.m[2][3], -1.0f);
  EXPECT_EQ(std::bit_cast<std::uint32_t>(projectionMatrix.m[3][2]), 0xBC23DB3Cu);
  EXPECT_EQ(projectionMatrix.m[3][3], 0.0f);
}

// Equality, not nearness: the fixed step must be added in the same order and float precision as
// renderFrame adds it, frame after frame.
TEST_F(FrameTest, ReferenceClockStepsByPiOver80PerFrameWhateverTheRealTime) {
  const float start = currentTime;
  const float elapsedBefore = timeline->elapsed;
  float expected = start;
  for (int i = 0; i < 3; ++i) {
    renderFrame(loadingScene());
    expected += std::bit_cast<float>(0x3D20D97Cu);
    EXPECT_EQ(currentTime, expected);
  }
  EXPECT_EQ(previousTime, currentTime);
  EXPECT_EQ(timeline->elapsed, elapsedBefore);  // paused: the show stands still
}

// Time is the unsigned tick difference from firstTick: 5250 − 5000 = 250 ms gives 0.25 s. Across
// the wrap, 200 ms up to the wrap plus 300 after gives 500 ms, so 0.5 s.
TEST_F(FrameTest, TickClockCountsFromTheFirstFrameAndSurvivesTheWrap) {
  useFakeTicks(5000);
  renderFrame(loadingScene());
  EXPECT_EQ(firstTick, 5000u);
  EXPECT_EQ(currentTime, 0.0f);
  fakeTicks = 5250;
  renderFrame(loadingScene());
  EXPECT_EQ(currentTime, 0.25f);

  firstTick = 0xFFFFFF38u;  // 200 ms before the counter wraps
  fakeTicks = 300;
  renderFrame(loadingScene());
  EXPECT_EQ(currentTime, 0.5f);
}

// While paused the clock still follows the ticks (10 s here), but neither the show's elapsed time
// nor the scene's time takes any of it; once unpaused only the next 16 ms frame is added.
TEST_F(FrameTest, PausedTimeIsNeverAddedToTheShow) {
  useFakeTicks(1000);
  renderFrame(loadingScene());
  timeline->elapsed = 50.0f;
  Scene* scene = timeline->current();
  const float sceneTime = scene->time;

  fakeTicks += 10000;  // ten seconds of pause
  renderFrame(scene);
  EXPECT_EQ(currentTime, 10.0f);
  EXPECT_EQ(timeline->elapsed, 50.0f);
  EXPECT_EQ(scene->time, sceneTime);

  paused = false;
  fakeTicks += 16;
  renderFrame(scene);
  // 10.016f − 10.0f is not exactly 0.016f in float, so the exact checks below use the same dt that
  // renderFrame added.
  const float dt = currentTime - 10.0f;  // one frame interval, as float arithmetic gives it
  EXPECT_NEAR(dt, 0.016f, 1e-5f);
  EXPECT_EQ(timeline->elapsed, 50.0f + dt);
  EXPECT_EQ(scene->time, sceneTime + dt);
}

TEST_F(FrameTest, BoundaryFrameDrawsTheOldSceneAndAdvancesTheNewOne) {
  const float step = referenceFrameStep;
  // Half a step before 1 s: the next frame's step carries elapsed past 1, where the timeline's
  // current scene becomes scene 1.
  timeline->elapsed = 1.0f - step / 2;
  Scene* drawn = timeline->current();  // chosen before the clock moves, as the main loop does
  ASSERT_EQ(drawn, loadingScene());
  Scene* next = timeline->scenes.at(1);
  const float drawnTime = drawn->time;
  const float nextTime = next->time;

  paused = false;
  const float clockBefore = currentTime;
  renderFrame(drawn);
  const float dt = currentTime - clockBefore;
  EXPECT_NEAR(dt, step, 1e-5f);
  EXPECT_GE(timeline->elapsed, 1.0f);
  EXPECT_EQ(timeline->current(), next);
  EXPECT_EQ(drawn->time, drawnTime);
  EXPECT_EQ(next->time, nextTime + dt);

  // The picture is the loading bar's: its white frame, not the fractal's colours.
  std::uint32_t w, h;
  const auto rgba = readBackBuffer(&w, &h);
  // At y = 49 (0.41 × 120, truncated) the centre pixel lies in the bar's white border: ya = 10.5 /
  // 120 = 0.0875, between 0.08 and 0.1.
  const auto frame = pixelAt(rgba, w, w / 2, static_cast<std::uint32_t>(kHeight * 0.41));
  EXPECT_EQ(frame.r, 255);
  EXPECT_EQ(frame.g, 255);
  EXPECT_EQ(frame.b, 255);
}

enum class BarPart { Black, White, Red };

// The loading bar's pixel (x, y) for a fill fraction, computed as the pass computes it.
BarPart expectedBarPixel(int x, int y, float fill, int width = kWidth, int height = kHeight) {
  // Pixel centres, as the pass samples them; xa and ya are distances from the window's centre as
  // fractions of its width and height.
  const float px = x + 0.5f;
  const float py = y + 0.5f;
  const float ya = std::fabs(py - height / 2.0f) / height;
  const float xa = std::fabs(px - width / 2.0f) / width;
  if (!(xa < 0.48f && ya < 0.1f)) return BarPart::Black;
  if (!(xa < 0.46f && ya < 0.08f)) return BarPart::White;
  // The red fill ends at a share of the inner width: at fill 0.5 on 160 pixels, px up to 160 ×
  // (0.06 + 0.44) = 80. The ring between the white border and the fill's box stays black.
  if (xa < 0.44f && ya < 0.06f && px <= width * (0.06f + fill * 0.88f)) return BarPart::Red;
  return BarPart::Black;
}

// The back buffer's pixels that are not the loading bar's at `fill` for its size.
int wrongBarPixels(float fill, std::uint32_t* width, std::uint32_t* height) {
  const auto rgba = readBackBuffer(width, height);
  const int w = static_cast<int>(*width);
  const int h = static_cast<int>(*height);
  int wrong = 0;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const auto p = pixelAt(rgba, *width, x, y);
      BarPart seen = BarPart::Black;
      // Pure white and pure red are the only colours besides black; any other colour counts as
      // wrong at once and is then compared as black.
      if (p.r == 255 && p.g == 255 && p.b == 255) seen = BarPart::White;
      else if (p.r == 255 && p.g == 0 && p.b == 0) seen = BarPart::Red;
      else if (!(p.r == 0 && p.g == 0 && p.b == 0)) ++wrong;
      if (seen != expectedBarPixel(x, y, fill, w, h)) ++wrong;
    }
  }
  return wrong;
}

TEST_F(FrameTest, LoadingBarIsDrawnToThePixel) {
  struct Case {
    int done, total;
  };
  // Both ends of the bar and two fractions that floats cannot hold exactly; the fill is computed
  // as showLoadingProgress computes its progress, so they compare equal.
  for (const Case c : {Case{0, 34}, Case{9, 34}, Case{33, 34}, Case{100, 100}}) {
    showLoadingProgress(c.done, c.total);
    const float fill = static_cast<float>(c.done) / static_cast<float>(c.total);
    EXPECT_EQ(static_cast<SceneLoading*>(loadingScene())->progress, fill);
    std::uint32_t w, h;
    EXPECT_EQ(wrongBarPixels(fill, &w, &h), 0) << "fill " << c.done << "/" << c.total;
    EXPECT_EQ(w, static_cast<std::uint32_t>(kWidth));
  }
}

// A window whose picture follows its size: after the size message every frame is drawn whole at
// the new size, with the projection's aspect and the reduced-size targets following; a size of
// nothing changes nothing. The device goes back to its first size at the end.
TEST_F(FrameTest, PicturesFollowTheWindowsNewSize) {
  struct Case {
    std::uint32_t width, height;
  };
  // With a width of 0 nothing changes, so the expected size is the one the case before left (90 by
  // 150). The last case brings the device back to its first size for the tests that follow.
  for (const Case c : {Case{200, 100}, Case{90, 150}, Case{0, 40}, Case{kWidth, kHeight}}) {
    const std::uint32_t expectedWidth = c.width != 0 ? c.width : clientWidth;
    const std::uint32_t expectedHeight = c.width != 0 ? c.height : clientHeight;
    mainWindowProcedure(mainWindow, platform::kMessageSize, c.width, c.height);
    EXPECT_EQ(clientWidth, expectedWidth);
    EXPECT_EQ(clientHeight, expectedHeight);
    EXPECT_FLOAT_EQ(projectionMatrix.m[0][0],
                    static_cast<float>(expectedHeight) / static_cast<float>(expectedWidth));
    EXPECT_EQ(projectionMatrix.m[1][1], 1.0f);

    showLoadingProgress(1, 2);
    std::uint32_t w, h;
    EXPECT_EQ(wrongBarPixels(0.5f, &w, &h), 0) << c.width << "x" << c.height;
    EXPECT_EQ(w, expectedWidth);
    EXPECT_EQ(h, expectedHeight);

    // The smallest reduced-size target must be rebuilt at the new size, scaled as the render scale
    // chooser scales it (for 200 wide at scale 0.125, 25).
    const int level = RenderScaleChooser::kLevelCount - 1;
    ASSERT_TRUE(reducedLevelReady(level));
    EXPECT_EQ(scaledTarget(level).width,
              RenderScaleChooser::scaledSize(expectedWidth, RenderScaleChooser::levelScale(level)));
    EXPECT_EQ(scaledTarget(level).height, RenderScaleChooser::scaledSize(
                                              expectedHeight, RenderScaleChooser::levelScale(level)));
  }
}

// Iterates z = z² + c from 0 and counts the steps before the new point leaves the square |x|, |y|
// < 4, at most 256. For c = (2, 0): 2 stays inside, then 6 leaves, giving 1.
int escapeCount(float x0, float y0) {
  float x = 0, y = 0;
  for (int iter = 0;; ++iter) {
    const float x2 = x * x - y * y + x0;
    const float y2 = 2 * x * y + y0;
    if (!(x2 > -4 && x2 < 4 && y2 > -4 && y2 < 4)) return iter;
    if (iter >= 256) return 256;
    x = x2;
    y = y2;
  }
}

TEST_F(FrameTest, FractalZoomFollowsItsFormulaAtTheSceneTime) {
  Scene* fractal = nullptr;
  for (std::uint32_t i = 0; i < timeline->sceneCount; ++i) {
    // The fractal is found by its shader string; if several matched, the last would be used.
    if (std::string(timeline->scenes.at(i)->shaderModString) == "3") fractal = timeline->scenes.at(i);
  }
  ASSERT_NE(fractal, nullptr);
  const float savedTime = fractal->time;
  for (float t : {0.0f, 1.5f}) {
    fractal->time = t;
    renderFrame(fractal);
    std::uint32_t w, h;
    const auto rgba = readBackBuffer(&w, &h);
    // The plane's size of one pixel, which shrinks as the scene time grows: 1/513 at t = 0 and
    // 1/4097 at t = 1.5.
    const float s = 1.0f / (1.0f + std::pow(2.0f, 9.0f + 2.0f * t));
    int far = 0;
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        const float x0 = -1.2560f + ((x + 0.5f) - static_cast<float>(kWidth / 2)) * s;
        const float y0 = 0.399976f - ((y + 0.5f) - static_cast<float>(kHeight / 2)) * s;
        // Brightness rises 0.01 per escape step and saturates at 100 steps; blue stays 255 and red
        // equals green, each within 1 of the brightness.
        const float m = std::min(1.0f, 0.01f * escapeCount(x0, y0));
        const auto p = pixelAt(rgba, w, x, y);
        EXPECT_EQ(p.b, 255);
        if (std::abs(p.r - std::lround(m * 255)) > 1 || p.r != p.g) ++far;
      }
    }
    // Escape counts may differ by rounding right at the set's edge; nowhere else.
    EXPECT_LT(far, kWidth * kHeight / 50) << "t " << t;
  }
  // The timeline is built once and shared, so the scene's time is put back for later tests.
  fractal->time = savedTime;
}

// A scene of one triangle in front of a camera at the origin looking along -z.
class TriangleScene : public Scene {
 public:
  explicit TriangleScene(float tiltDegrees) {
    meshCount = 2;
    meshes = new Mesh*[2];
    camera = meshes[0] = new Mesh();
    setTracks(camera, 0.0f, 0.0f);
    Mesh* triangle = meshes[1] = new Mesh();
    // Drawn counterclockwise in the z = 0 plane, so before any tilt the face's normal points along
    // +z, towards the camera at the origin.
    constexpr float kPositions[] = {-1, -1, 0, 1, -1, 0, 0, 1, 0};
    constexpr std::uint16_t kIndices[] = {0, 1, 2};
    triangle->setPositions(kPositions, 3);
    triangle->setIndices(kIndices, 1);
    triangle->setColor(0.8f, 0.4f, 0.2f);
    setTracks(triangle, tiltDegrees, -3.0f);
  }

 private:
  static void setTracks(Mesh* mesh, float rotateX, float translateZ) {
    mesh->translateX = new AnimatedFloatConst(0);
    mesh->translateY = new AnimatedFloatConst(0);
    mesh->translateZ = new AnimatedFloatConst(translateZ);
    mesh->rotateX = new AnimatedFloatConst(rotateX);
    mesh->rotateY = new AnimatedFloatConst(0);
    mesh->rotateZ = new AnimatedFloatConst(0);
  }
};

TEST_F(FrameTest, MeshesAreShadedByTheirNormalsZ) {
  struct Case {
    float tiltDegrees;
    float shade;  // 0.5 + 0.5 * normal z; negative: the back face is culled
  };
  // Tilting about x turns the normal's z into the cosine: 53.13° gives 0.6 and a shade of 0.5 +
  // 0.3 = 0.8; at 120° the cosine is −0.5, the face turns away and the centre shows the clear
  // colour.
  for (const Case c : {Case{0.0f, 1.0f}, Case{53.130102f, 0.8f}, Case{120.0f, -1.0f}}) {
    TriangleScene scene(c.tiltDegrees);
    scene.createShaders();
    scene.init();
    renderFrame(&scene);
    std::uint32_t w, h;
    const auto rgba = readBackBuffer(&w, &h);
    const auto centre = pixelAt(rgba, w, w / 2, h / 2);
    const auto corner = pixelAt(rgba, w, 0, 0);  // the clear colour
    if (c.shade < 0) {
      EXPECT_EQ(centre.r, corner.r);
      EXPECT_EQ(centre.g, corner.g);
      EXPECT_EQ(centre.b, corner.b);
      continue;
    }
    EXPECT_NEAR(centre.r, 0.8f * c.shade * 255, 1.0f) << c.tiltDegrees;
    EXPECT_NEAR(centre.g, 0.4f * c.shade * 255, 1.0f) << c.tiltDegrees;
    EXPECT_NEAR(centre.b, 0.2f * c.shade * 255, 1.0f) << c.tiltDegrees;
    EXPECT_EQ(corner.r, 0);
    EXPECT_EQ(corner.g, 32);
  }
}

}  // namespace

// The march's exit for rays that have left their world: every world's frame is the same bit for
// bit with and without it, and it saves steps exactly in the worlds that have a way out (the
// builds without the exit and with a step count are the shader's own, made with its macros).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gpu/gpu.h"
#include "shaders/compile_shader.h"
#include "tests/shaders/frame_support.h"

namespace {

using shader_tests::drawFrame;

// The frame of the world drawn with another build of its pixel stage.
std::vector<std::uint8_t> drawWith(SceneDistanceField* world, platform::gpu::PixelShader* built) {
  platform::gpu::PixelShader* own = world->pixelShader;
  world->pixelShader = built;
  std::vector<std::uint8_t> rgba = drawFrame(world);
  world->pixelShader = own;
  return rgba;
}

// The march steps of every pixel of a frame of the counting build (n = red + 256 green), summed.
long long totalSteps(const std::vector<std::uint8_t>& rgba) {
  long long sum = 0;
  for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) sum += rgba[i] + 256 * rgba[i + 1];
  return sum;
}

TEST(MarchExit, FramesAreUnchangedAndStepsSavedWhereTheWorldHasAWayOut) {
  struct Case {
    const char* variant;
    float times[2];    // scene times: the world's two looks (before and after a change)
    bool hasWayOut;    // rays can climb out of it
  };
  const Case cases[] = {
      {"4", {1.0f, 9.0f}, true},
      {"5", {1.0f, 9.0f}, true},  // the plane still, then risen by 1.4
      {"6", {2.0f, 9.0f}, true},  // the cross, then the star
      {"7", {1.0f, 4.0f}, true},
      {"8", {1.0f, 9.0f}, false},
      {"11", {1.0f, 4.0f}, true},
      {"12", {2.0f, 20.0f}, true},
      {"13", {3.0f, 30.0f}, true},
      {"15", {1.0f, 12.0f}, false},
  };
  shader_tests::startDevice();
  const platform::ShaderMacro withoutExit[] = {{"BOUNDS_EXIT", "0"}, {nullptr, nullptr}};
  const platform::ShaderMacro countWithout[] = {
      {"COUNT_MARCH_STEPS", "1"}, {"BOUNDS_EXIT", "0"}, {nullptr, nullptr}};
  const platform::ShaderMacro countWith[] = {{"COUNT_MARCH_STEPS", "1"}, {nullptr, nullptr}};
  for (const Case& c : cases) {
    SceneDistanceField* world = shader_tests::makeWorld(c.variant);
    platform::gpu::PixelShader* builds[3] = {createPixelShaderWith(c.variant, withoutExit),
                                             createPixelShaderWith(c.variant, countWithout),
                                             createPixelShaderWith(c.variant, countWith)};
    for (platform::gpu::PixelShader* build : builds) ASSERT_NE(build, nullptr);
    for (float t : c.times) {
      SCOPED_TRACE(std::string("variant ") + c.variant + " at " + std::to_string(t));
      world->time = t;
      EXPECT_TRUE(drawFrame(world) == drawWith(world, builds[0]))
          << "the exit changed the picture";

      const long long stepsWithout = totalSteps(drawWith(world, builds[1]));
      const long long stepsWith = totalSteps(drawWith(world, builds[2]));
      EXPECT_GT(stepsWithout, 0);
      if (c.hasWayOut) {
        EXPECT_LT(stepsWith, stepsWithout * 9 / 10) << "the exit saves too little";
      } else {
        EXPECT_EQ(stepsWith, stepsWithout);
      }
    }
    for (platform::gpu::PixelShader* build : builds) build->release();
  }
}

}  // namespace

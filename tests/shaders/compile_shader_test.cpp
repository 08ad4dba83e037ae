// Stages handed to the precompiling workers stay available however the workers are stopped:
// finished ones are picked up, the ones nobody started compile on the caller's thread, and the
// results are the same code a compile on the spot gives.
#include "shaders/compile_shader.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string codeOf(platform::ShaderCode* code) {
  EXPECT_NE(code, nullptr);
  if (code == nullptr) return {};
  std::string bytes(static_cast<const char*>(code->bufferPointer()), code->bufferSize());
  code->release();
  return bytes;
}

TEST(ShaderPrecompile, StoppedWorkersLeaveEveryStageToBeCompiledOnRequest) {
  static const char* const variants[] = {"3", "8"};  // the fractal zoom and a world
  precompileShaders(variants, 2);
  stopPrecompiling();  // most likely while the first compiles are still under way
  for (const char* variant : variants) {
    for (ShaderStage stage : {ShaderStage::Vertex, ShaderStage::Pixel}) {
      SCOPED_TRACE(std::string("SHADER_MOD ") + variant);
      const std::string precompiled = codeOf(compileShader(stage, variant));
      ASSERT_FALSE(precompiled.empty());
      // Taken once already: this one compiles now, and must come out the same.
      EXPECT_EQ(precompiled, codeOf(compileShader(stage, variant)));
    }
  }

  // Stopping is not final: later variants get workers again.
  static const char* const later[] = {"11"};
  precompileShaders(later, 1);
  EXPECT_FALSE(codeOf(compileShader(ShaderStage::Pixel, later[0])).empty());
  stopPrecompiling();
  stopPrecompiling();  // nothing left to stop
}

}  // namespace

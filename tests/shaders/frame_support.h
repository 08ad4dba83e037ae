// Test support for the shader tests: small textures made from a texel rule (one copy for the GPU,
// one for the CPU evaluator), scenes drawn into the headless back buffer, and the comparison of
// a frame with CPU-computed colours.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/gpu/gpu.h"
#include "shaders/scene_distance_field.h"
#include "tests/shaders/distance_field_cpu.h"

class Scene;

namespace shader_tests {

// Every test of this executable draws into one back buffer of this size (tiny: llvmpipe marches
// slowly).
constexpr int kWidth = 48;
constexpr int kHeight = 36;

void startDevice();

// A size x size texture whose texel (x, y) is rule(x, y), channels in [0, 1].
cpu_df::Texture makeTexture(int size, const std::function<cpu_df::Vec4(int x, int y)>& rule);
// The texture on the GPU; the view lives until the process ends.
platform::gpu::ShaderResourceView* makeView(const cpu_df::Texture& texture);

// Draws one frame of the scene (clock paused) and reads the back buffer back.
std::vector<std::uint8_t> drawFrame(Scene* scene);

struct FrameDiff {
  int off = 0;    // pixels with a channel further than the tolerance from the expected value
  int worst = 0;  // largest channel difference seen, in 8-bit steps
};

// Compares every pixel with expected(px, py) (clamped to [0, 1], scaled to 8 bits) with the
// given tolerance in 8-bit steps; alpha must be 255 everywhere.
FrameDiff compareFrame(const std::vector<std::uint8_t>& rgba,
                       const std::function<cpu_df::Vec3(float px, float py)>& expected,
                       int tolerance);

// The 8-bit value a [0, 1] channel is stored as.
int toByte(float channel);

// Small stand-ins for the generated textures, smooth enough that bilinear filtering on the GPU
// and on the CPU agree closely: a sky gradient, clouds whose alpha varies, a surface that is
// see-through on its left half and opaque on its right, a flash pattern and thirteen flat cards
// of distinct colours.
struct WorldTextures {
  cpu_df::Texture sky, clouds, surface, thunder;
  cpu_df::Texture cards[kCardCount];
  platform::gpu::ShaderResourceView* skyView = nullptr;
  platform::gpu::ShaderResourceView* cloudsView = nullptr;
  platform::gpu::ShaderResourceView* surfaceView = nullptr;
  platform::gpu::ShaderResourceView* thunderView = nullptr;
  platform::gpu::ShaderResourceView* cardViews[kCardCount] = {};
};
const WorldTextures& worldTextures();

// The ray-marched scene of the variant, its shaders compiled and its quad made, bound to the
// stand-in textures instead of the TextureCache's. One scene per variant text, made on first
// use; callers set its time.
SceneDistanceField* makeWorld(const char* variant);

// The CPU's view of the same frame: variant, scene time, flash strength and card.
cpu_df::Frame cpuFrame(int variant, float time, float inputA = 0.0f, int card = 0);

}  // namespace shader_tests

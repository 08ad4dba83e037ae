// Test support for the shader tests: textures, frames and their comparison with the CPU.
#include "tests/shaders/frame_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <string>

#include "gfx/device.h"
#include "gfx/frame.h"
#include "host/window_procedure.h"
#include "shaders/scene_distance_field.h"
#include "tests/support/headless_device.h"

namespace shader_tests {

// Each test calls this before drawing, so the headless back buffer has the kWidth x kHeight size
// that drawFrame and compareFrame check against.
void startDevice() {
  testing_support::startHeadlessDevice(kWidth, kHeight);
  paused = true;  // frames never move a clock or reach for the show's timeline
}

// Clamps first, then rounds to the nearest of 256 levels: 0.5 gives 127.5, which rounds to 128;
// -0.2 gives 0 and 1.3 gives 255.
int toByte(float channel) {
  return static_cast<int>(std::lround(std::clamp(channel, 0.0f, 1.0f) * 255.0f));
}

// Texels are stored row by row, texel (x, y) at y * size + x, with one channel per byte from red
// in bits 0-7 to alpha in bits 24-31; opaque red (1, 0, 0, 1) packs to 255 | 255 << 24.
cpu_df::Texture makeTexture(int size, const std::function<cpu_df::Vec4(int x, int y)>& rule) {
  cpu_df::Texture texture;
  texture.size = size;
  // Widening to size_t before multiplying keeps the product out of int arithmetic.
  texture.texels.resize(static_cast<std::size_t>(size) * size);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const cpu_df::Vec4 c = rule(x, y);
      texture.texels[static_cast<std::size_t>(y) * size + x] =
          static_cast<std::uint32_t>(toByte(c.x)) | static_cast<std::uint32_t>(toByte(c.y)) << 8 |
          static_cast<std::uint32_t>(toByte(c.z)) << 16 |
          static_cast<std::uint32_t>(toByte(c.w)) << 24;
    }
  }
  return texture;
}

// Uploads the packed texels as 8-bit unorm RGBA, four bytes per texel in each row. The function
// drops its own texture reference once the view is made, so the caller keeps only the view.
gpu::ShaderResourceView* makeView(const cpu_df::Texture& texture) {
  gpu::Texture2DDesc desc;
  desc.width = desc.height = static_cast<std::uint32_t>(texture.size);
  desc.format = gpu::Format::R8G8B8A8Unorm;
  desc.bindFlags = gpu::kBindShaderResource;
  gpu::SubresourceData data;
  data.data = texture.texels.data();
  data.rowPitch = static_cast<std::uint32_t>(texture.size) * 4;
  data.slicePitch = data.rowPitch * static_cast<std::uint32_t>(texture.size);
  gpu::Texture2D* gpuTexture = nullptr;
  EXPECT_EQ(gpu::createTexture2D(device, desc, &data, &gpuTexture), 0);
  gpu::ShaderResourceView* view = nullptr;
  EXPECT_EQ(gpu::createShaderResourceView(device, gpuTexture, &view), 0);
  gpuTexture->release();
  return view;
}

// Renders the scene, copies its latest picture into the back buffer and reads that buffer back as
// 4 bytes per pixel; a size other than kWidth x kHeight is recorded as a test failure.
std::vector<std::uint8_t> drawFrame(Scene* scene) {
  renderFrame(scene);
  putLatestPictureInBackBuffer();
  std::uint32_t width = 0, height = 0;
  std::vector<std::uint8_t> rgba = testing_support::readBackBuffer(&width, &height);
  EXPECT_EQ(width, static_cast<std::uint32_t>(kWidth));
  EXPECT_EQ(height, static_cast<std::uint32_t>(kHeight));
  return rgba;
}

// Each pixel is sampled at its centre (x + 0.5, y + 0.5), and its difference d is the largest of
// the three channel gaps. Seen (10, 200, 30) against wanted bytes (12, 197, 30) gives d = 3, which
// counts as off at tolerance 2. worst takes every pixel into account, whether or not it is off.
FrameDiff compareFrame(const std::vector<std::uint8_t>& rgba,
                       const std::function<cpu_df::Vec3(float px, float py)>& expected,
                       int tolerance) {
  FrameDiff diff;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const auto seen = testing_support::pixelAt(rgba, kWidth, x, y);
      EXPECT_EQ(seen.a, 255) << x << "," << y;
      const cpu_df::Vec3 want = expected(x + 0.5f, y + 0.5f);
      const int d = std::max({std::abs(seen.r - toByte(want.x)), std::abs(seen.g - toByte(want.y)),
                              std::abs(seen.b - toByte(want.z))});
      diff.worst = std::max(diff.worst, d);
      if (d > tolerance) ++diff.off;
    }
  }
  return diff;
}

// Built on the first call and never freed, so the views stay valid for every scene that binds
// them. Card k is a flat 4x4 texture: card 4 is (0.333, 0.667, 0.5).
const WorldTextures& worldTextures() {
  static const WorldTextures* textures = [] {
    auto* t = new WorldTextures;
    t->sky = makeTexture(16, [](int x, int y) {
      return cpu_df::Vec4{0.2f + 0.04f * x, 0.1f + 0.05f * y, 0.9f - 0.03f * y, 1.0f};
    });
    t->clouds = makeTexture(16, [](int x, int y) {
      return cpu_df::Vec4{0.9f, 0.85f, 0.8f + 0.01f * y, 0.1f + 0.02f * (x + y)};
    });
    t->surface = makeTexture(16, [](int x, int y) {
      const bool opaque = x >= 8;
      return cpu_df::Vec4{1.0f, 0.5f + 0.02f * y, 0.1f, opaque ? 1.0f : 0.0f};
    });
    t->thunder = makeTexture(16, [](int x, int y) {
      return cpu_df::Vec4{0.05f * x, 0.05f * y, 0.5f, 1.0f};
    });
    for (std::size_t i = 0; i < kCardCount; ++i) {
      const float k = static_cast<float>(i);
      t->cards[i] = makeTexture(4, [k](int, int) {
        return cpu_df::Vec4{k / 12.0f, 1.0f - k / 12.0f, std::fmod(k, 3.0f) / 2.0f, 1.0f};
      });
    }
    t->skyView = makeView(t->sky);
    t->cloudsView = makeView(t->clouds);
    t->surfaceView = makeView(t->surface);
    t->thunderView = makeView(t->thunder);
    for (std::size_t i = 0; i < kCardCount; ++i) t->cardViews[i] = makeView(t->cards[i]);
    return t;
  }();
  return *textures;
}

SceneDistanceField* makeWorld(const char* variant) {
  // Compiled once per variant and kept for the whole test run, as the show keeps its scenes.
  static auto* made = new std::map<std::string, SceneDistanceField*>();
  // The reference is to the map's own slot, so the assignment below records the new scene; a
  // variant not seen before starts as null.
  SceneDistanceField*& scene = (*made)[variant];
  if (scene != nullptr) return scene;
  const WorldTextures& textures = worldTextures();
  scene = new SceneDistanceField(variant);
  scene->texture0View = textures.skyView;
  scene->texture1View = textures.cloudsView;
  scene->texture2View = textures.surfaceView;
  scene->thunderView = textures.thunderView;
  for (std::size_t i = 0; i < kCardCount; ++i) scene->cardViews[i] = textures.cardViews[i];
  scene->createShaders();
  scene->Scene::init();  // the quad's buffers, without asking the TextureCache
  return scene;
}

// Variant 13 reads the chosen card as texture0, while every other variant reads the sky. card is
// used only for variant 13 and must then be below kCardCount.
cpu_df::Frame cpuFrame(int variant, float time, float inputA, int card) {
  const WorldTextures& textures = worldTextures();
  cpu_df::Frame frame;
  frame.variant = variant;
  frame.time = time;
  frame.width = kWidth;
  frame.height = kHeight;
  frame.inputA = inputA;
  frame.texture0 = variant == 13 ? &textures.cards[card] : &textures.sky;
  frame.texture1 = &textures.clouds;
  frame.texture2 = &textures.surface;
  frame.thunder = &textures.thunder;
  return frame;
}

}  // namespace shader_tests

// The ray-marched scenes bind their generated textures before the quad is drawn; variant 13
// also picks its card and flash from the scene time.
#include "shaders/scene_distance_field.h"

#include <cstring>

#include "gfx/device.h"
#include "gfx/texture_cache.h"
#include "gfx/texture_indices.h"

namespace {

// The textures of the shader's registers.
constexpr int kSkyTexture = kBlobsTexture;           // t0
constexpr int kCloudTexture = kValueNoiseTexture;    // t1
constexpr int kSurfaceTexture = kFractalTreeTexture;  // t2
constexpr int kThunderTexture = kMandelbrotTexture;  // t3 of the cards' variant

constexpr char kCardVariant[] = "13";

}  // namespace

// The variant is the number the shader is compiled with: "130" is another variant altogether.
bool isCardVariant(const char* shaderModString) {
  return std::strcmp(shaderModString, kCardVariant) == 0;
}

SceneDistanceField::SceneDistanceField(const char* variant) {
  texture0View = nullptr;
  texture1View = nullptr;
  texture2View = nullptr;
  thunderView = nullptr;
  shaderModString = variant;
  // The textures are made on worker threads while the other scenes compile their shaders.
  TextureCache::instance()->makeAhead();
}

void SceneDistanceField::init() {
  TextureCache* cache = TextureCache::instance();
  texture0View = cache->get(kSkyTexture);
  texture1View = cache->get(kCloudTexture);
  texture2View = cache->get(kSurfaceTexture);
  if (isCardVariant(shaderModString)) {
    thunderView = cache->get(kThunderTexture);
    for (std::size_t i = 0; i < kCardCount; ++i) {
      cardViews[i] = cache->get(kFirstCardTexture + static_cast<int>(i));
    }
  }
  Scene::init();
}

static_assert(kFirstCardTexture + static_cast<int>(kCardCount) - 1 == kLastCardTexture,
              "one card texture for every card the scene shows");

void SceneDistanceField::render(ConstantBuffer* cb) {
  gpu::psSetShaderResource(immediateContext, 0, texture0View);
  gpu::psSetShaderResource(immediateContext, 1, texture1View);
  gpu::psSetShaderResource(immediateContext, 2, texture2View);
  if (isCardVariant(shaderModString)) {
    const CardFlash now = cardFlashAt(time);
    cb->input_a = now.flash;
    gpu::psSetShaderResource(immediateContext, 0, cardViews[now.card]);
    gpu::psSetShaderResource(immediateContext, 3, thunderView);
  }
  gpu::psSetSampler(immediateContext, 0, linearSampler);
  Scene::render(cb);
}

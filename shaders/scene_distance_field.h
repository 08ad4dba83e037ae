// The ray-marched worlds: the screen quad drawn with one of the marching variants of the shader
// program, over the generated textures. Variant "13" (water under a sky that shows the title and
// credits) also changes its text card at fixed scene times, with a short flash at each change.
#pragma once

#include <cstddef>
#include <iterator>

#include "scene/scene.h"

// Scene times in seconds at which variant 13 moves on to its next card.
constexpr float cardTimes[] = {5.0f,  12.0f, 19.0f, 27.0f, 34.0f, 41.0f,
                               49.0f, 56.5f, 63.5f, 71.0f, 78.5f, 86.0f};
constexpr std::size_t kCardCount = std::size(cardTimes) + 1;  // one card before the first change

constexpr float kFlashPeak = 0.3f;       // strength at a card change
constexpr float kFlashHalfWidth = 0.3f;  // seconds to either side of a change

struct CardFlash {
  float flash;  // 0 to kFlashPeak, written into input_a
  int card;     // 0 to kCardCount - 1
};

// The flash strength and the card shown at scene time t: a triangular pulse around every card
// time, and the card changing once t has passed the time (strictly).
constexpr CardFlash cardFlashAt(float t) {
  CardFlash result{0.0f, 0};
  for (std::size_t i = 0; i < std::size(cardTimes); ++i) {
    const float e = cardTimes[i] > t ? cardTimes[i] - t : t - cardTimes[i];
    if (e < kFlashHalfWidth) result.flash = kFlashPeak - e;
    if (t > cardTimes[i]) result.card = static_cast<int>(i) + 1;
  }
  return result;
}

// True for the variant with text cards and the flash, "13".
bool isCardVariant(const char* shaderModString);

class SceneDistanceField : public Scene2D {
 public:
  // variant: the SHADER_MOD text, such as "13"; it must live as long as the scene.
  explicit SceneDistanceField(const char* variant);

  // Takes the textures from the TextureCache, then makes the quad's buffers.
  void init() override;
  // Binds the textures (and in variant 13 the current card, the flash pattern and the flash
  // strength), the sampler, then draws the quad.
  void render(ConstantBuffer* cb) override;

  // Views owned by the TextureCache; the scene neither adds nor drops references.
  platform::gpu::ShaderResourceView* texture0View = nullptr;  // t0: sky background
  platform::gpu::ShaderResourceView* texture1View = nullptr;  // t1: clouds
  platform::gpu::ShaderResourceView* texture2View = nullptr;  // t2: textured surfaces
  platform::gpu::ShaderResourceView* thunderView = nullptr;   // t3 of variant 13: flash pattern
  // Variant 13 only: the text cards in the order they are shown.
  platform::gpu::ShaderResourceView* cardViews[kCardCount] = {};
};

// Every texture of the show, made by the program itself at 2048 x 2048 texels the first time a
// scene asks for it, and kept by a small index (the texture index) for the whole run.
#pragma once

#include <cstdint>

#include "platform/gpu.h"

// Texture side in texels; images are 2048 x 2048 words of 32 bits, row r, column c at word
// r * 2048 + c, rows top to bottom; the lowest byte of a word is red, the highest alpha.
constexpr int kTextureSize = 2048;

class TextureCache {
 public:
  static TextureCache* instance();

  // The view of a texture index (0 to 255), generated on its first request. The cache keeps
  // ownership; callers keep the pointer and bind it.
  platform::gpu::ShaderResourceView* get(int index);
  // Fills scratch for the index, uploads it and stores the new view.
  void generateTexture(int index);
  // Draws the index's card text, white on black, into a 2048 x 2048 image.
  void drawTextCard(std::uint32_t* image, int index);

  platform::gpu::ShaderResourceView* views[256] = {};
  std::uint32_t* scratch = nullptr;  // the image being made; null between textures
};

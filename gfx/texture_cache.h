// Every texture of the show, made by the program itself at 2048 x 2048 texels and kept by a small
// index (the texture index) for the whole run. The images are made on worker threads ahead of the
// requests, in the show's order (gfx/texture_images.h); each is uploaded, on the calling thread,
// at its index's first request. An index's texture is the same whatever the order of requests.
#pragma once

#include <cstdint>

#include "platform/gpu/gpu.h"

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
  // Starts making every texture the show will ask for (3, 2, 1, 32, 5 to 17) on worker threads,
  // unless that has begun already; the first get() does it too. Calling it early, before the
  // scenes are prepared, hides the work behind other loading. Uploads still happen in get().
  void makeAhead();
  // Where the platform runs no worker threads but gives the program idle time (a page), that
  // time makes the show's first images from now on, before they are asked for (the setup screen
  // waits for the viewer for seconds). Nothing happens elsewhere: the workers start with
  // makeAhead.
  static void makeAheadWhileIdle();
  // Uploads every image the workers have finished whose index has no view yet, so that their
  // memory is free again early; later requests find the views ready. Same textures as on request.
  void uploadMade();

  platform::gpu::ShaderResourceView* views[256] = {};
  std::uint32_t* scratch = nullptr;  // the image being made; null between textures
};

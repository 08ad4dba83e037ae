// The texture cache: one view per texture index, made on its first request from an image of the
// CPU side (gfx/texture_images.h) and uploaded on the calling thread, which owns the device.
//
// The first request starts a workshop that makes every image the show will ask for, in the
// show's order, on worker threads: while the loading phase prepares other scenes the later images
// are already being made, and a request only waits for what is not finished yet. The images do
// not depend on when or in which order they are made.
#include "gfx/texture_cache.h"

#include <algorithm>
#include <chrono>
#include <iterator>
#include <memory>
#include <string>
#include <thread>

#include "gfx/device.h"
#include "gfx/startup_failure.h"
#include "gfx/text_cards.h"
#include "gfx/texture_images.h"
#include "platform/os/idle_work.h"

namespace {

constexpr std::uint32_t kRowPitch = kTextureSize * 4;            // bytes
constexpr std::uint32_t kImageBytes = kRowPitch * kTextureSize;  // 16,777,216
constexpr int kMaxWorkers = 4;
// Images (16 MiB each) the workers may have made ahead of the uploads: enough to keep them busy
// between two loading steps, few enough that the show's images are never all in memory at once.
constexpr int kHeldImages = 4;

// Made on first use and stopped (its workers joined) when the process ends.
TextureWorkshop& showWorkshop() {
  static TextureWorkshop workshop(
      kShowTextureOrder.data(), static_cast<int>(std::size(kShowTextureOrder)),
      std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, kMaxWorkers),
      kHeldImages);
  return workshop;
}

// One slice of idle time: jobs of the workshop until the budget is spent or no image may be
// started now. False once every job has been run (by this or by a taker).
bool makeImagesWhileIdle(double budgetMilliseconds) {
  const auto end = std::chrono::steady_clock::now() +
                   std::chrono::duration<double, std::milli>(budgetMilliseconds);
  do {
    switch (showWorkshop().workAhead()) {
      case TextureWorkshop::AheadResult::Done:
        return false;
      case TextureWorkshop::AheadResult::Waiting:
        return true;
      case TextureWorkshop::AheadResult::Worked:
        break;
    }
  } while (std::chrono::steady_clock::now() < end);
  return true;
}

}  // namespace

void TextureCache::makeAheadWhileIdle() {
  // A platform with threads for the workers gives no idle time: nothing to do here.
  platform::addIdleWork(makeImagesWhileIdle);
}

TextureCache* TextureCache::instance() {
  static TextureCache* cache = new TextureCache();
  return cache;
}

gpu::ShaderResourceView* TextureCache::get(int index) {
  if (views[index] == nullptr) generateTexture(index);
  return views[index];
}

void TextureCache::makeAhead() { showWorkshop(); }

void TextureCache::uploadMade() {
  TextureWorkshop& workshop = showWorkshop();
  for (int index : kShowTextureOrder) {
    if (views[index] == nullptr && workshop.ready(index)) generateTexture(index);
  }
}

void TextureCache::generateTexture(int index) {
  TextureWorkshop& workshop = showWorkshop();
  TextureWorkshop::Image image;
  std::unique_ptr<std::uint32_t[]> ownImage;
  if (workshop.holds(index)) {
    image = workshop.take(index);
    scratch = image.get();
  } else {
    // Asked again, or an index the show never asks for: make it here.
    ownImage.reset(new std::uint32_t[kImageTexels]);
    scratch = ownImage.get();
    makeTextureImage(index, scratch, textureRandomAt(index));
  }

  gpu::Texture2DDesc desc;
  desc.width = kTextureSize;
  desc.height = kTextureSize;
  desc.mipLevels = 1;
  desc.arraySize = 1;
  desc.format = gpu::Format::R8G8B8A8Unorm;
  desc.sampleCount = 1;
  desc.bindFlags = gpu::kBindShaderResource;
  const gpu::SubresourceData initial{scratch, kRowPitch, kImageBytes};
  gpu::Texture2D* texture = nullptr;
  const platform::Result result = gpu::createTexture2D(device, desc, &initial, &texture);
  // The device has its own copy: the image's memory goes back for the next image.
  scratch = nullptr;
  workshop.giveBack(std::move(image));
  ownImage.reset();
  if (platform::failed(result)) {
    throw StartupFailure{"can not create texture", "the device refused texture " +
                                                       std::to_string(index) + ", " +
                                                       resultText(result)};
  }

  // The view keeps the texture alive; the cache keeps the view.
  gpu::createShaderResourceView(device, texture, &views[index]);
  texture->release();
}

void TextureCache::drawTextCard(std::uint32_t* image, int index) {
  drawCardText(image, cardText(index));
}

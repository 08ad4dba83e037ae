// The texture cache on the headless device: one view per index, made once, and the failure of
// texture creation.
#include "gfx/texture_cache.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "gfx/device.h"
#include "gfx/startup_failure.h"
#include "tests/support/headless_device.h"

namespace {

class TextureCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing_support::startHeadlessDevice(160, 120);  // the size every gfx test uses
    cache = TextureCache::instance();
  }
  TextureCache* cache = nullptr;
};

TEST_F(TextureCacheTest, AskingTwiceMakesTheTextureOnceAndGivesTheSameView) {
  struct Case {
    int index;
    const char* what;
  };
  cache->makeAhead();  // as the first get() would; a second start changes nothing
  cache->makeAhead();
  const Case cases[] = {{3, "blobs, the show's first request"},
                        {17, "a card, long before its turn"},
                        {0, "an index the show never asks for"}};
  for (const Case& c : cases) {
    gpu::ShaderResourceView* first = cache->get(c.index);
    ASSERT_NE(first, nullptr) << c.what;
    EXPECT_EQ(cache->views[c.index], first) << c.what;
    EXPECT_EQ(cache->scratch, nullptr) << c.what;
    EXPECT_EQ(cache->get(c.index), first) << c.what;
  }
  EXPECT_EQ(cache->views[4], nullptr) << "nothing else was made";
}

TEST_F(TextureCacheTest, AFailedUploadThrows) {
  gpu::Device* const realDevice = device;
  device = nullptr;  // texture creation fails without a device
  std::string text;
  std::string reason;
  try {
    cache->generateTexture(200);
  } catch (const StartupFailure& thrown) {
    text = thrown.text;
    reason = thrown.reason;
  }
  device = realDevice;
  EXPECT_EQ(text, "can not create texture");
  EXPECT_EQ(reason.rfind("the device refused texture 200, result 0x", 0), 0u) << reason;
  EXPECT_EQ(cache->views[200], nullptr);
  EXPECT_EQ(cache->scratch, nullptr);
}

}  // namespace

// The ray-marched scene class: which card variant 13 shows and how strong its flash is at a
// scene time, which variants count as the card variant, and the frames that the render's
// bindings produce (the card at t0, the flash in input_a, the flash pattern at t3).
#include "shaders/scene_distance_field.h"

#include <gtest/gtest.h>

#include "gfx/texture_cache.h"
#include "tests/shaders/distance_field_cpu.h"
#include "tests/shaders/frame_support.h"

namespace {

TEST(CardFlash, CardsChangeJustAfterEachTimeWithAPulseAroundIt) {
  struct Case {
    float t;
    float flash;
    int card;
  };
  const Case cases[] = {
      {0.0f, 0.0f, 0},     {4.69f, 0.0f, 0},     {4.8f, 0.1f, 0},     {5.0f, 0.3f, 0},
      {5.0001f, 0.2999f, 1}, {5.2f, 0.1f, 1},    {5.31f, 0.0f, 1},    {12.0f, 0.3f, 1},
      {12.1f, 0.2f, 2},    {56.5f, 0.3f, 7},     {56.6f, 0.2f, 8},    {85.9f, 0.2f, 11},
      {86.0f, 0.3f, 11},   {86.1f, 0.2f, 12},    {86.31f, 0.0f, 12},  {200.0f, 0.0f, 12},
  };
  for (const Case& c : cases) {
    const CardFlash now = cardFlashAt(c.t);
    EXPECT_NEAR(now.flash, c.flash, 2e-5f) << "t " << c.t;
    EXPECT_EQ(now.card, c.card) << "t " << c.t;
  }
  // The pulse is exactly at its peak on a card time and never negative or above the peak.
  for (float t : cardTimes) EXPECT_EQ(cardFlashAt(t).flash, kFlashPeak) << t;
  for (float t = -1.0f; t < 90.0f; t += 0.01f) {
    const float flash = cardFlashAt(t).flash;
    ASSERT_GE(flash, 0.0f) << t;
    ASSERT_LE(flash, kFlashPeak) << t;
    if (t < 4.7f || t > 86.3f) {
      ASSERT_EQ(flash, 0.0f) << t;
    }
  }
}

TEST(CardFlash, OnlyVariantThirteenIsTheCardVariant) {
  EXPECT_TRUE(isCardVariant("13"));
  EXPECT_FALSE(isCardVariant("130")) << "another number that begins alike";
  EXPECT_FALSE(isCardVariant("135"));
  EXPECT_FALSE(isCardVariant("1"));
  EXPECT_FALSE(isCardVariant("12"));
  EXPECT_FALSE(isCardVariant("3"));
  EXPECT_FALSE(isCardVariant(""));
}

// Views placed in the cache beforehand stand in for the generated textures: the cache hands out
// what it holds, so init must come back with exactly these, each from its own index.
TEST(SceneDistanceField, InitTakesItsViewsFromTheTextureCacheByIndex) {
  shader_tests::startDevice();
  const shader_tests::WorldTextures& textures = shader_tests::worldTextures();
  TextureCache* cache = TextureCache::instance();
  cache->views[3] = textures.skyView;
  cache->views[2] = textures.cloudsView;
  cache->views[1] = textures.surfaceView;
  cache->views[32] = textures.thunderView;
  for (std::size_t i = 0; i < kCardCount; ++i) cache->views[5 + i] = textures.cardViews[i];

  for (const char* variant : {"6", "13"}) {
    SceneDistanceField scene(variant);
    scene.init();
    EXPECT_EQ(scene.texture0View, textures.skyView) << variant;
    EXPECT_EQ(scene.texture1View, textures.cloudsView) << variant;
    EXPECT_EQ(scene.texture2View, textures.surfaceView) << variant;
    const bool cards = variant[1] == '3';
    EXPECT_EQ(scene.thunderView, cards ? textures.thunderView : nullptr) << variant;
    for (std::size_t i = 0; i < kCardCount; ++i) {
      EXPECT_EQ(scene.cardViews[i], cards ? textures.cardViews[i] : nullptr) << variant << i;
    }
  }
}

// Variant 13 drawn through the scene's own render: between card changes the plain marched
// picture of the current card, at a change 70 % of it plus 30 % of (1 + flash pattern).
TEST(SceneDistanceField, CardVariantShowsTheCurrentCardAndFlashes) {
  shader_tests::startDevice();
  SceneDistanceField* scene = shader_tests::makeWorld("13");
  struct Case {
    float time;
    float flash;  // what the render must write into input_a
    int card;
  };
  for (const Case c : {Case{2.0f, 0.0f, 0}, Case{10.0f, 0.0f, 1}, Case{12.0f, 0.3f, 1},
                       Case{19.1f, 0.2f, 3}, Case{120.0f, 0.0f, 12}}) {
    scene->time = c.time;
    const auto rgba = shader_tests::drawFrame(scene);
    const cpu_df::Frame frame = shader_tests::cpuFrame(13, c.time, c.flash, c.card);
    const auto diff = shader_tests::compareFrame(
        rgba, [&](float px, float py) { return cpu_df::shadePixel(frame, px, py); }, 3);
    EXPECT_EQ(diff.off, 0) << "t " << c.time << ", worst " << diff.worst;
  }
}

}  // namespace

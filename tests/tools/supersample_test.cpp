// The resolve of supersampled pictures: each pixel from its own block of samples, averaged in
// linear light, and a flat block giving back its own value exactly.
#include "tools/capture/supersample.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// A picture of width x height pixels of grid x grid samples, each block filled by fill(x, y,
// sample index within the block).
template <typename Fill>
std::vector<std::uint8_t> blocks(int width, int height, int grid, Fill fill) {
  const int largeWidth = width * grid;
  std::vector<std::uint8_t> large(static_cast<std::size_t>(largeWidth) * height * grid * 4);
  for (int y = 0; y < height * grid; ++y) {
    for (int x = 0; x < largeWidth; ++x) {
      const std::uint8_t v = fill(x / grid, y / grid, (y % grid) * grid + x % grid);
      std::uint8_t* p = &large[(static_cast<std::size_t>(y) * largeWidth + x) * 4];
      p[0] = v;
      p[1] = static_cast<std::uint8_t>(255 - v);
      p[2] = v;
      p[3] = 255;
    }
  }
  return large;
}

TEST(Supersample, SampleCountsAreSquareGrids) {
  EXPECT_EQ(sampleGridFor(1), 1);
  EXPECT_EQ(sampleGridFor(4), 2);
  EXPECT_EQ(sampleGridFor(64), 8);
  for (int notSquare : {0, 2, 8, 63, 81, -4}) EXPECT_EQ(sampleGridFor(notSquare), 0) << notSquare;
}

TEST(Supersample, EveryFlatBlockKeepsItsValueAndItsPlace) {
  // 256 pixels in a 32 x 8 picture, pixel i flat at value i: each must come back exactly and in
  // its own place, whatever the grid.
  for (int grid : {1, 2, 3, 8}) {
    SCOPED_TRACE(grid);
    const std::vector<std::uint8_t> large = blocks(
        32, 8, grid, [](int x, int y, int) { return static_cast<std::uint8_t>(y * 32 + x); });
    std::vector<std::uint8_t> out;
    downsampleGrid(large.data(), 32, 8, grid, &out);
    ASSERT_EQ(out.size(), 32u * 8 * 4);
    for (int i = 0; i < 256; ++i) {
      ASSERT_EQ(out[i * 4], i);
      ASSERT_EQ(out[i * 4 + 1], 255 - i);
      ASSERT_EQ(out[i * 4 + 3], 255);
    }
  }
}

struct MixedBlock {
  int grid;
  int whiteSamples;    // samples of 255 in the block, the rest 0
  std::uint8_t mean;  // the sRGB value of the mean in linear light
};

// Half white, half black is 50% light, which sRGB encodes as 188, not 128 (the mean of the
// encoded values, which would darken every edge).
constexpr MixedBlock kMixedBlocks[] = {
    {2, 2, 188},
    {2, 1, 137},  // 25% light
    {3, 3, 156},  // a third
    {8, 1, 34},   // 1/64
};

TEST(Supersample, MixedBlocksAverageInLinearLight) {
  for (const MixedBlock& c : kMixedBlocks) {
    SCOPED_TRACE(c.grid * 100 + c.whiteSamples);
    // A 2 x 1 picture: the first pixel mixed, the second flat black, which the first must not
    // bleed into.
    const std::vector<std::uint8_t> large = blocks(2, 1, c.grid, [&](int x, int, int sample) {
      return static_cast<std::uint8_t>(x == 0 && sample < c.whiteSamples ? 255 : 0);
    });
    std::vector<std::uint8_t> out;
    downsampleGrid(large.data(), 2, 1, c.grid, &out);
    EXPECT_EQ(out[0], c.mean);
    EXPECT_EQ(out[4], 0);
    EXPECT_EQ(out[5], 255);
  }
}

}  // namespace

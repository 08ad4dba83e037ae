// Plain reference versions of the procedural texture generators, written as directly as the
// images are defined: full 64 x 64 windows for every blob, 32-bit counters, one draw after
// another from a state that only ever steps by one. Slow, and meant to be: the tests compare the
// fast generators with these.
#pragma once

#include <cstdint>
#include <vector>

namespace reference {

using Image = std::vector<std::uint32_t>;  // 2048 x 2048 texels, all zero when made

Image blankImage();

// The C library's generator, one step at a time.
struct Random {
  std::uint32_t state = 1;
  int draw() {
    state = state * 214013u + 2531011u;
    return static_cast<int>((state >> 16) & 0x7FFF);
  }
};

void fillScratch(Image& image, std::uint32_t value);
void generateFractalTree(Image& image, Random& random);
void generateValueNoise(Image& image, Random& random);
void stampBlob(Image& image, float cx, float cy, int strength);
void generateBlobs(Image& image, Random& random);
// Only the rows [firstRow, endRow) are computed; the others stay 0.
void generateMandelbrot(Image& image, int firstRow = 0, int endRow = 2048);

}  // namespace reference

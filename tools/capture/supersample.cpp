// The box resolve of a supersampled picture, in linear light. Each sample is decoded through a
// table of the sRGB curve; the mean is encoded back by searching the linear values where the
// encoded bytes round over, so a block whose samples are all one value gives exactly that value
// back.
#include "tools/capture/supersample.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

double srgbToLinear(double encoded) {
  return encoded <= 0.04045 ? encoded / 12.92 : std::pow((encoded + 0.055) / 1.055, 2.4);
}

struct SrgbTables {
  std::array<double, 256> linear;  // the linear value of each encoded byte
  std::array<double, 255> above;   // the linear value that encodes to k + 0.5
};

const SrgbTables& srgbTables() {
  static const SrgbTables tables = [] {
    SrgbTables t{};
    for (int k = 0; k < 256; ++k) t.linear[k] = srgbToLinear(k / 255.0);
    for (int k = 0; k < 255; ++k) t.above[k] = srgbToLinear((k + 0.5) / 255.0);
    return t;
  }();
  return tables;
}

std::uint8_t linearToSrgbByte(const SrgbTables& tables, double linear) {
  // The encoded value rounded to the nearest byte, found without a power per sample.
  return static_cast<std::uint8_t>(
      std::upper_bound(tables.above.begin(), tables.above.end(), linear) - tables.above.begin());
}

}  // namespace

int sampleGridFor(int samples) {
  for (int grid = 1; grid <= kMaxSampleGrid; ++grid) {
    if (grid * grid == samples) return grid;
  }
  return 0;
}

void downsampleGrid(const std::uint8_t* large, int width, int height, int grid,
                    std::vector<std::uint8_t>* out) {
  const std::size_t pixels = static_cast<std::size_t>(width) * height;
  out->resize(pixels * 4);
  if (grid == 1) {
    std::copy(large, large + pixels * 4, out->begin());
    return;
  }
  const SrgbTables& tables = srgbTables();
  const std::size_t largeRow = static_cast<std::size_t>(width) * grid * 4;
  const double share = 1.0 / (grid * grid);
  std::vector<double> sums(static_cast<std::size_t>(width) * 4);
  for (int y = 0; y < height; ++y) {
    std::fill(sums.begin(), sums.end(), 0.0);
    for (int sy = 0; sy < grid; ++sy) {
      const std::uint8_t* row = large + (static_cast<std::size_t>(y) * grid + sy) * largeRow;
      for (int x = 0; x < width; ++x) {
        double* sum = &sums[static_cast<std::size_t>(x) * 4];
        const std::uint8_t* sample = row + static_cast<std::size_t>(x) * grid * 4;
        for (int sx = 0; sx < grid; ++sx, sample += 4) {
          sum[0] += tables.linear[sample[0]];
          sum[1] += tables.linear[sample[1]];
          sum[2] += tables.linear[sample[2]];
          sum[3] += sample[3];
        }
      }
    }
    std::uint8_t* target = out->data() + static_cast<std::size_t>(y) * width * 4;
    for (int x = 0; x < width; ++x) {
      const double* sum = &sums[static_cast<std::size_t>(x) * 4];
      for (int c = 0; c < 3; ++c) target[x * 4 + c] = linearToSrgbByte(tables, sum[c] * share);
      target[x * 4 + 3] = static_cast<std::uint8_t>(std::lround(sum[3] * share));
    }
  }
}

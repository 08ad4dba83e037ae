// The reference generators: loops in the order the images are defined, nothing skipped.
#include "tests/gfx/texture_reference.h"

#include <cmath>

namespace reference {

namespace {
constexpr int kSide = 2048;
constexpr std::size_t kTexels = static_cast<std::size_t>(kSide) * kSide;
}  // namespace

Image blankImage() { return Image(kTexels, 0); }

// Sets every texel to the same word, so a reused image keeps nothing of what it held before.
void fillScratch(Image& image, std::uint32_t value) {
  for (std::uint32_t& texel : image) texel = value;
}

void generateFractalTree(Image& image, Random& random) {
  struct Map {
    float a, b, c, d, e, f;
  };
  const Map maps[5] = {
      {0.195f, -0.488f, 0.344f, 0.443f, 0.4431f, 0.2452f},
      {0.462f, 0.414f, -0.252f, 0.361f, 0.2511f, 0.5692f},
      {-0.637f, 0.0f, 0.0f, 0.501f, 0.8562f, 0.2512f},
      {-0.035f, 0.07f, -0.469f, 0.022f, 0.4884f, 0.5069f},
      {-0.058f, -0.07f, 0.453f, -0.111f, 0.5976f, 0.0969f},
  };
  fillScratch(image, 0);
  float x = 0.5f;
  float y = 0.5f;
  // Each of the 0x4000000 steps draws exactly once to choose one of the five maps, which is why
  // the tree's draw count equals its step count.
  for (int step = 0; step < 0x4000000; ++step) {
    const Map& m = maps[random.draw() % 5];
    const float nx = (m.b * y + m.a * x) + m.e;
    const float ny = (m.d * y + m.c * x) + m.f;
    x = nx;
    y = ny;
    const int column = static_cast<int>(((x - 0.5f) * 0.85f + 0.5f) * 2048.0f);
    const int t = static_cast<int>((0.35f - (y - 0.5f) * 0.85f) * -2048.0f);
    // t comes out as minus the row, so i is the row-major index; index 0 and anything outside the
    // image are never counted.
    const int i = column - t * 2048;
    if (0 < i && i < 4194304) image[i] += 1;
  }
  for (std::uint32_t& word : image) {
    const std::uint32_t n = word;
    const std::uint32_t m = n < 255 ? n : 255;
    // The hit count is capped at 255 before it is spread into colour; for example, m = 1 gives 1 ×
    // 66564 / 2 = 33282, and with the top byte set that becomes 0xFF008202.
    std::uint32_t value = (m * 258u * 258u) / 2u;
    value &= 0x00FFFFFFu;
    if (n > 0) value |= 0xFF000000u;
    word = value;
  }
}

void generateValueNoise(Image& image, Random& random) {
  // Only the top byte gathers the octaves; the lower three bytes are thrown away by the final
  // spread.
  fillScratch(image, 0x00F0F0F0);
  std::vector<std::uint32_t> grid(kTexels);  // grid[first][second], 2048 per first index
  auto cell = [&](int first, int second) -> std::uint32_t& {
    return grid[static_cast<std::size_t>(first) * kSide + second];
  };
  // The eight octaves use grids of 16 up to 2048 cells a side and draw s × s values each, which
  // sums to the noise's draw count; each octave's weight halves, from 0.5 down to 1/256.
  for (int o = 1; o <= 8; ++o) {
    const int s = 1 << (o + 3);
    for (int r = 0; r < s; ++r)
      for (int c = 0; c < s; ++c) cell(r, c) = static_cast<std::uint32_t>(random.draw() % 255);
    const float inv = 1.0f / static_cast<float>(2048 / s);
    const double weight = std::pow(0.5, o);
    for (int gx = 0; gx < s; ++gx) {
      for (int gy = 0; gy < s; ++gy) {
        const int x0 = gx * 2048 / s;
        const int y0 = gy * 2048 / s;
        // The right and lower neighbours wrap around to cell 0, so the noise tiles across the
        // image's edges.
        const int pIndex = (gx + 1) % s;
        const int g1 = (gy + 1) % s;
        for (int y = y0; y <= (gy + 1) * 2048 / s - 1; ++y) {
          for (int x = x0; x <= (gx + 1) * 2048 / s - 1; ++x) {
            const float fx = static_cast<float>(x - x0) * inv;
            const float fy = static_cast<float>(y - y0) * inv;
            const float ofx = 1.0f - fx;
            const float ofy = 1.0f - fy;
            const float pTop = static_cast<float>(cell(pIndex, gy)) * fx;
            const float pBottom = static_cast<float>(cell(pIndex, g1)) * fx;
            const double v =
                (pTop + static_cast<double>(cell(gx, gy)) * static_cast<double>(ofx)) *
                    static_cast<double>(ofy) +
                (pBottom + static_cast<double>(cell(gx, g1)) * static_cast<double>(ofx)) *
                    static_cast<double>(fy);
            // The value is truncated to an int before it is weighted, and the byte sum below wraps
            // modulo 256 rather than saturating.
            const int add = static_cast<int>(static_cast<int>(v) * weight);
            std::uint32_t& texel = image[static_cast<std::size_t>(y) * kSide + x];
            const std::uint32_t top = ((texel >> 24) + static_cast<std::uint32_t>(add)) & 0xFF;
            texel = (texel & 0x00FFFFFFu) | (top << 24);
          }
        }
      }
    }
  }
  for (std::uint32_t& texel : image) texel = (texel >> 24) * 0x01010101u;
}

void stampBlob(Image& image, float cx, float cy, int strength) {
  // The window runs from the truncated centre −32 to +31, and texels outside the image are
  // skipped; only texels with d² ≤ 32 are touched, each gaining strength − d² × 255/32 truncated,
  // so one step away a strength of 127 gives 119.
  for (int i = static_cast<int>(cx) - 32; i <= static_cast<int>(cx) + 31; ++i) {
    for (int j = static_cast<int>(cy) - 32; j <= static_cast<int>(cy) + 31; ++j) {
      if (i < 0 || i > 2047 || j < 0 || j > 2047) continue;
      const float d2 = (j - cy) * (j - cy) + (i - cx) * (i - cx);
      if (d2 <= 32.0f) {
        const int add = static_cast<int>(static_cast<float>(strength) - d2 * 255.0f * 0.03125f);
        if (add >= 0) {
          std::uint32_t& texel = image[static_cast<std::size_t>(j) * kSide + i];
          const std::uint32_t sum = texel + static_cast<std::uint32_t>(add);
          texel = sum < 255 ? sum : 255;
        }
      }
    }
  }
}

void generateBlobs(Image& image, Random& random) {
  // The copy is needed because the second pass takes its strengths from the incoming image (the
  // card text), which the first pass overwrites.
  const Image source = image;
  fillScratch(image, 0);
  for (int k = 0; k < 0x4000; ++k) {
    const int column = random.draw() % 2048;
    const int row = random.draw() % 2048;
    const int strength = random.draw() % 128;
    stampBlob(image, static_cast<float>(column), static_cast<float>(row), strength);
  }
  for (int k = 0; k < 0x6000; ++k) {
    const int column = random.draw() % 2048;
    const int row = random.draw() % 2048;
    // The strength is half of the source's low byte, at most 127.
    const int strength =
        static_cast<int>((source[static_cast<std::size_t>(row) * kSide + column] >> 1) & 0x7F);
    stampBlob(image, static_cast<float>(column), static_cast<float>(row), strength);
  }
  // The low byte is at most 255, so multiplying copies it into all four bytes.
  for (std::uint32_t& texel : image) texel *= 0x01010101u;
}

void generateMandelbrot(Image& image, int firstRow, int endRow) {
  // The whole image is cleared first, so rows outside [firstRow, endRow) are left at 0.
  fillScratch(image, 0);
  for (int x = 0; x < 2048; ++x) {
    for (int y = firstRow; y < endRow; ++y) {
      const double cr = (x - 1024) * std::ldexp(1.0, -13) - 0.1;
      const double ci = (y - 1024) * std::ldexp(1.0, -13) + 1.02;
      // z starts at c, so the first test is on c² + c; for c = 2 that gives 6 (n becomes 1), then
      // 38, which escapes, so the count is 1.
      double zr = cr;
      double zi = ci;
      int n = 0;
      for (;;) {
        const double nr = zr * zr - zi * zi + cr;
        const double ni = 2 * zr * zi + ci;
        zr = nr;
        zi = ni;
        if (std::fabs(zr) + std::fabs(zi) > 8) break;
        n = n + 1;
        if (n == 255) break;
      }
      image[static_cast<std::size_t>(y) * kSide + x] = static_cast<std::uint32_t>(n) * 0x01010101u;
    }
  }
}

}  // namespace reference

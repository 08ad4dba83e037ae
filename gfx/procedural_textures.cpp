// The procedural texture generators. Every float and double step below is written out as the
// image's definition has it (which products are float and which double, where values are
// truncated); the compiler keeps that order because contraction into fused multiply-adds is off
// in standard C++ mode. Speed comes from the layout only: byte-wide counters and sums, discs
// visited only where they can reach, tables for what a row or a cell shares.
#include "gfx/procedural_textures.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <iterator>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr int kSide = kImageSide;

// --- Fractal tree ------------------------------------------------------------------------------

struct AffineMap {
  float a, b, c, d, e, f;  // x' = (b·y + a·x) + e, y' = (d·y + c·x) + f
};

constexpr AffineMap kTreeMaps[] = {
    {0.195f, -0.488f, 0.344f, 0.443f, 0.4431f, 0.2452f},
    {0.462f, 0.414f, -0.252f, 0.361f, 0.2511f, 0.5692f},
    {-0.637f, 0.0f, 0.0f, 0.501f, 0.8562f, 0.2512f},
    {-0.035f, 0.07f, -0.469f, 0.022f, 0.4884f, 0.5069f},
    {-0.058f, -0.07f, 0.453f, -0.111f, 0.5976f, 0.0969f},
};
constexpr int kTreeMapCount = static_cast<int>(std::size(kTreeMaps));

constexpr int kMaxTreeJobs = 64;
constexpr int kTreeBlock = 1024;          // path points walked before their texels are counted
constexpr int kTreePrefetchDistance = 8;  // counters fetched this many points ahead

// A hint to fetch a cache line that is about to be used; it never changes a result.
inline void prefetch(const void* address) {
#if defined(__GNUC__)
  __builtin_prefetch(address);
#else
  (void)address;
#endif
}

// The texel word of a counter: blue-green-red from the hit count, opaque where hit.
constexpr std::uint32_t treeWord(std::uint32_t hits) {
  const std::uint32_t m = hits < 255 ? hits : 255;
  const std::uint32_t colour = (m * 258u * 258u) / 2u & 0x00FFFFFFu;
  return colour | (hits > 0 ? 0xFF000000u : 0u);
}

constexpr int kTreeLanes = FractalTreeSegments::kLanes;
static_assert(std::has_single_bit(static_cast<unsigned>(kTreeLanes)),
              "equal segments: the tree's 2^26 steps split by a power of two");

#if defined(__SSE2__)

// Two lanes of the path in one vector (x0, y0, x1, y1) step together: with s the vector with x
// and y swapped, the new point is (p·s + q·v) + e, where p, q and e hold (b, c), (a, d) and
// (e, f) of each lane's map: x' = (b·y + a·x) + e and y' = (c·x + d·y) + f, the same float
// operations as one lane at a time.
struct alignas(16) MapPair {
  float p[4];
  float q[4];
  float e[4];
};
constexpr int kMapPairs = kTreeMapCount * kTreeMapCount;

const MapPair* mapPairs() {
  static const auto table = [] {
    std::array<MapPair, kMapPairs> made{};
    for (int first = 0; first < kTreeMapCount; ++first) {
      for (int second = 0; second < kTreeMapCount; ++second) {
        MapPair& pair = made[static_cast<std::size_t>(first * kTreeMapCount + second)];
        const AffineMap& m0 = kTreeMaps[first];
        const AffineMap& m1 = kTreeMaps[second];
        pair = {{m0.b, m0.c, m1.b, m1.c}, {m0.a, m0.d, m1.a, m1.d}, {m0.e, m0.f, m1.e, m1.f}};
      }
    }
    return made;
  }();
  return table.data();
}

inline __m128 stepPair(__m128 v, const MapPair& pair) {
  const __m128 swapped = _mm_shuffle_ps(v, v, _MM_SHUFFLE(2, 3, 0, 1));
  const __m128 sum =
      _mm_add_ps(_mm_mul_ps(_mm_load_ps(pair.p), swapped), _mm_mul_ps(_mm_load_ps(pair.q), v));
  return _mm_add_ps(sum, _mm_load_ps(pair.e));
}

// Walks every lane `steps` points on and writes each point's texel index.
void walkTreeBlock(TextureRandom* random, float* x, float* y, int steps, int* texels) {
  constexpr int kVectors = kTreeLanes / 2;
  static_assert(kVectors * 2 == kTreeLanes, "vectors of two lanes");
  const MapPair* pairs = mapPairs();
  __m128 v[kVectors];
  for (int k = 0; k < kVectors; ++k)
    v[k] = _mm_setr_ps(x[2 * k], y[2 * k], x[2 * k + 1], y[2 * k + 1]);
  alignas(16) float points[kVectors * kTreeBlock][4];
  for (int step = 0; step < steps; ++step) {
    for (int k = 0; k < kVectors; ++k) {
      const int first = random[2 * k].draw() % kTreeMapCount;
      const int second = random[2 * k + 1].draw() % kTreeMapCount;
      v[k] = stepPair(v[k], pairs[first * kTreeMapCount + second]);
      _mm_store_ps(points[kVectors * step + k], v[k]);
    }
  }
  for (int k = 0; k < kVectors; ++k) {
    alignas(16) float last[4];
    _mm_store_ps(last, v[k]);
    x[2 * k] = last[0];
    y[2 * k] = last[1];
    x[2 * k + 1] = last[2];
    y[2 * k + 1] = last[3];
  }

  // column = trunc(((x − 0.5) × 0.85 + 0.5) × 2048), t = trunc((0.35 − (y − 0.5) × 0.85) × −2048)
  // and the index column − t × 2048, for two points per vector.
  const __m128 half = _mm_set1_ps(0.5f);
  const __m128 scale = _mm_set1_ps(0.85f);
  const __m128 top = _mm_set1_ps(0.35f);
  const __m128 size = _mm_setr_ps(2048.0f, 2048.0f, -2048.0f, -2048.0f);
  for (int k = 0; k < kVectors * steps; ++k) {
    const __m128 w = _mm_mul_ps(_mm_sub_ps(_mm_load_ps(points[k]), half), scale);
    const __m128 across = _mm_add_ps(w, half);  // x lanes used
    const __m128 down = _mm_sub_ps(top, w);     // y lanes used
    const __m128 both = _mm_shuffle_ps(across, down, _MM_SHUFFLE(3, 1, 2, 0));
    const __m128i whole = _mm_cvttps_epi32(_mm_mul_ps(both, size));  // column0, column1, t0, t1
    const __m128i rows = _mm_slli_epi32(_mm_shuffle_epi32(whole, _MM_SHUFFLE(3, 2, 3, 2)), 11);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(texels + 2 * k), _mm_sub_epi32(whole, rows));
  }
}

#else

void walkTreeBlock(TextureRandom* random, float* x, float* y, int steps, int* texels) {
  float xs[kTreeLanes][kTreeBlock];
  float ys[kTreeLanes][kTreeBlock];
  for (int step = 0; step < steps; ++step) {
    for (int lane = 0; lane < kTreeLanes; ++lane) {
      const AffineMap& map = kTreeMaps[random[lane].draw() % kTreeMapCount];
      const float nx = (map.b * y[lane] + map.a * x[lane]) + map.e;
      const float ny = (map.d * y[lane] + map.c * x[lane]) + map.f;
      x[lane] = nx;
      y[lane] = ny;
      xs[lane][step] = nx;
      ys[lane][step] = ny;
    }
  }
  for (int lane = 0; lane < kTreeLanes; ++lane) {
    for (int step = 0; step < steps; ++step) {
      const int column = static_cast<int>(((xs[lane][step] - 0.5f) * 0.85f + 0.5f) * 2048.0f);
      const int t = static_cast<int>((0.35f - (ys[lane][step] - 0.5f) * 0.85f) * -2048.0f);
      *texels++ = column - t * kSide;
    }
  }
}

#endif

// --- Value noise -------------------------------------------------------------------------------

constexpr int kNoiseOctaves = 8;
constexpr std::uint32_t kNoiseFill = 0x00F0F0F0;  // the first fill; only its top byte (0) counts
constexpr int kNoiseCellValues = 255;             // grid values 0 to 254

// --- Blobs -------------------------------------------------------------------------------------

constexpr float kBlobRadiusSquared = 32.0f;
constexpr float kBlobFalloff = 255.0f;  // strength lost per unit of squared distance, times 32
constexpr float kBlobFalloffScale = 0.03125f;
constexpr int kBlobWindowBefore = 32;  // the disc's nominal window: centre − 32 to centre + 31
constexpr int kBlobWindowAfter = 31;
// A disc of radius √32 reaches no texel 6 or more away from its centre: beyond the texels either
// side of the centre it spans at most 5 more, so an integer centre visits 11 x 11 texels.
constexpr int kBlobReach = 5;

// What a disc adds to a texel dx, dy away from its centre; negative where it adds nothing.
inline int blobAdd(float dx, float dy, int strength) {
  const float d2 = dy * dy + dx * dx;
  if (!(d2 <= kBlobRadiusSquared)) return -1;
  return static_cast<int>(static_cast<float>(strength) - d2 * kBlobFalloff * kBlobFalloffScale);
}

// Adds one disc to an image of texels of any width. The centre's nominal window is cut down to
// the texels the disc can reach; the test for each texel is the full one.
template <typename Texel>
void stampDisc(Texel* image, float cx, float cy, int strength) {
  const int columnTrunc = static_cast<int>(cx);
  const int rowTrunc = static_cast<int>(cy);
  const int firstColumn =
      std::max({columnTrunc - kBlobWindowBefore, static_cast<int>(std::floor(cx)) - kBlobReach, 0});
  const int lastColumn = std::min(
      {columnTrunc + kBlobWindowAfter, static_cast<int>(std::ceil(cx)) + kBlobReach, kSide - 1});
  const int firstRow =
      std::max({rowTrunc - kBlobWindowBefore, static_cast<int>(std::floor(cy)) - kBlobReach, 0});
  const int lastRow = std::min(
      {rowTrunc + kBlobWindowAfter, static_cast<int>(std::ceil(cy)) + kBlobReach, kSide - 1});
  for (int j = firstRow; j <= lastRow; ++j) {
    const float dy = static_cast<float>(j) - cy;
    Texel* row = image + static_cast<std::size_t>(j) * kSide;
    for (int i = firstColumn; i <= lastColumn; ++i) {
      const int add = blobAdd(static_cast<float>(i) - cx, dy, strength);
      if (add < 0) continue;
      const std::uint32_t sum =
          static_cast<std::uint32_t>(row[i]) + static_cast<std::uint32_t>(add);
      row[i] = static_cast<Texel>(sum < 255u ? sum : 255u);
    }
  }
}

// The adds of a disc around an integer centre, by strength and offset: with whole-numbered
// distances the float formula gives the same add wherever the disc sits. A row holds the adds of
// columns centre − 5 to centre + 5 and five zeros, so that it can be added 16 texels at a time.
constexpr int kDiscSpan = 2 * kBlobReach + 1;  // 11
constexpr int kDiscLanes = 16;
constexpr int kStrengths = 128;
struct DiscTable {
  std::uint8_t adds[kStrengths][kDiscSpan][kDiscLanes];
};

const DiscTable& discTable() {
  static const DiscTable table = [] {
    DiscTable made{};
    for (int strength = 0; strength < kStrengths; ++strength) {
      for (int dy = -kBlobReach; dy <= kBlobReach; ++dy) {
        for (int dx = -kBlobReach; dx <= kBlobReach; ++dx) {
          const int add = blobAdd(static_cast<float>(dx), static_cast<float>(dy), strength);
          made.adds[strength][dy + kBlobReach][dx + kBlobReach] =
              static_cast<std::uint8_t>(std::clamp(add, 0, 255));
        }
      }
    }
    return made;
  }();
  return table;
}

// Adds the disc of an integer centre to byte sums. Sums carry kDiscLanes bytes of padding at
// the end: a row's extra lanes add 0 to whatever follows it.
void stampIntegerDisc(std::uint8_t* sums, int cx, int cy, int strength) {
  if (cx < kBlobReach || cx > kSide - 1 - kBlobReach) {
    stampDisc(sums, static_cast<float>(cx), static_cast<float>(cy), strength);
    return;
  }
  const int firstRow = std::max(cy - kBlobReach, 0);
  const int lastRow = std::min(cy + kBlobReach, kSide - 1);
  const auto& rows = discTable().adds[strength];
  for (int j = firstRow; j <= lastRow; ++j) {
    const std::uint8_t* adds = rows[j - cy + kBlobReach];
    std::uint8_t* row = sums + static_cast<std::size_t>(j) * kSide + (cx - kBlobReach);
    for (int k = 0; k < kDiscLanes; ++k) {
      const unsigned sum = static_cast<unsigned>(row[k]) + adds[k];
      row[k] = static_cast<std::uint8_t>(sum < 255u ? sum : 255u);
    }
  }
}

// --- Mandelbrot --------------------------------------------------------------------------------

constexpr int kMandelbrotCentre = 1024;
constexpr double kMandelbrotStep = 1.0 / 8192.0;  // 2^-13 per texel
constexpr double kMandelbrotRealOffset = -0.1;
constexpr double kMandelbrotImaginaryOffset = 1.02;
constexpr double kMandelbrotBound = 8.0;  // on |Re z| + |Im z|
constexpr int kMandelbrotMaxCount = 255;

}  // namespace

int mandelbrotEscapeCount(double cr, double ci) {
  double zr = cr;
  double zi = ci;
  int n = 0;
  for (;;) {
    const double nr = (zr * zr - zi * zi) + cr;
    const double ni = (2.0 * zr) * zi + ci;
    zr = nr;
    zi = ni;
    if (std::fabs(zr) + std::fabs(zi) > kMandelbrotBound) break;
    if (++n == kMandelbrotMaxCount) break;
  }
  return n;
}

// --- Random sequence ---------------------------------------------------------------------------

void TextureRandom::skip(std::uint64_t draws) {
  // The step is the affine map s -> a·s + c (mod 2^32); square it for every bit of the count.
  std::uint32_t multiplier = kMultiplier;
  std::uint32_t increment = kIncrement;
  while (draws != 0) {
    if ((draws & 1) != 0) state = state * multiplier + increment;
    increment = increment * multiplier + increment;
    multiplier = multiplier * multiplier;
    draws >>= 1;
  }
}

void fillScratch(std::uint32_t* image, std::uint32_t value) {
  std::fill(image, image + kImageTexels, value);
}

// --- Fractal tree ------------------------------------------------------------------------------

FractalTreeSegments::FractalTreeSegments(const TextureRandom& random, int jobs,
                                         std::uint64_t warmUp)
    : random_(random), warmUp_(warmUp) {
  jobs = std::clamp(static_cast<int>(std::bit_floor(static_cast<unsigned>(std::max(jobs, 1)))), 1,
                    kMaxTreeJobs);
  jobs_.resize(static_cast<std::size_t>(jobs));
  segments_.resize(static_cast<std::size_t>(jobs) * kLanes);
  segmentLength_ = kFractalTreeIterations / segments_.size();
  for (std::size_t k = 0; k < segments_.size(); ++k) segments_[k].first = segmentLength_ * k;
}

void FractalTreeSegments::walk(std::uint8_t* counts, int first) {
  TextureRandom random[kLanes];
  float x[kLanes];
  float y[kLanes];
  for (int lane = 0; lane < kLanes; ++lane) {
    Segment& segment = segments_[static_cast<std::size_t>(first + lane)];
    // The guess: the tree's own starting point, walked uncounted up to the segment.
    const std::uint64_t warmUp = std::min(warmUp_, segment.first);
    random[lane] = random_;
    random[lane].skip(segment.first - warmUp);
    x[lane] = 0.5f;
    y[lane] = 0.5f;
    for (std::uint64_t step = 0; step < warmUp; ++step) {
      const AffineMap& map = kTreeMaps[random[lane].draw() % kTreeMapCount];
      const float nx = (map.b * y[lane] + map.a * x[lane]) + map.e;
      const float ny = (map.d * y[lane] + map.c * x[lane]) + map.f;
      x[lane] = nx;
      y[lane] = ny;
    }
    segment.start = {x[lane], y[lane]};
  }

  // Each lane is one long chain of dependent float operations, and the texel of a point is no
  // part of it: walk a block of every lane first (the lanes' chains overlap), then count the
  // block's texels with the counters fetched ahead.
  int texels[kLanes * kTreeBlock];
  for (std::uint64_t done = 0; done < segmentLength_;) {
    const int block = static_cast<int>(std::min<std::uint64_t>(kTreeBlock, segmentLength_ - done));
    walkTreeBlock(random, x, y, block, texels);
    done += static_cast<std::uint64_t>(block);
    const int points = block * kLanes;
    for (int k = 0; k < points; ++k) {
      if (k + kTreePrefetchDistance < points) {
        prefetch(counts +
                 (static_cast<unsigned>(texels[k + kTreePrefetchDistance]) & (kImageTexels - 1)));
      }
      const int i = texels[k];
      if (i > 0 && i < static_cast<int>(kImageTexels)) {
        std::uint8_t& hits = counts[i];
        hits = static_cast<std::uint8_t>(hits + (hits != 255));
      }
    }
  }
  for (int lane = 0; lane < kLanes; ++lane)
    segments_[static_cast<std::size_t>(first + lane)].end = {x[lane], y[lane]};
}

void FractalTreeSegments::run(int job) {
  std::vector<std::uint8_t>& counts = jobs_[static_cast<std::size_t>(job)];
  counts.assign(kImageTexels, 0);
  walk(counts.data(), job * kLanes);
}

bool FractalTreeSegments::combine(std::uint32_t* image) {
  bool seamsMet = true;
  for (std::size_t k = 1; k < segments_.size(); ++k)
    if (!(segments_[k].start == segments_[k - 1].end)) seamsMet = false;
  std::vector<std::uint8_t>& total = jobs_[0];
  if (seamsMet) {
    // Saturating counts add exactly: min(min(a, 255) + min(b, 255), 255) = min(a + b, 255).
    for (std::size_t job = 1; job < jobs_.size(); ++job) {
      const std::uint8_t* counts = jobs_[job].data();
      for (std::size_t i = 0; i < kImageTexels; ++i) {
        const unsigned sum = static_cast<unsigned>(total[i]) + counts[i];
        total[i] = static_cast<std::uint8_t>(sum < 255 ? sum : 255);
      }
      jobs_[job] = {};
    }
  } else {
    // The whole path again as one job whose later lane warms up from the tree's very first
    // step: its guess is the true path itself.
    FractalTreeSegments whole(random_, 1, kFractalTreeIterations);
    whole.run(0);
    total = std::move(whole.jobs_[0]);
  }
  std::uint32_t words[256];
  for (std::uint32_t hits = 0; hits < 256; ++hits) words[hits] = treeWord(hits);
  for (std::size_t i = 0; i < kImageTexels; ++i) image[i] = words[total[i]];
  total = {};
  return seamsMet;
}

void generateFractalTree(std::uint32_t* image, TextureRandom& random) {
  FractalTreeSegments segments(random, 1);
  segments.run(0);
  segments.combine(image);
  random.skip(kFractalTreeDraws);
}

// --- Value noise -------------------------------------------------------------------------------

void generateValueNoise(std::uint32_t* image, TextureRandom& random) {
  // The sums start from the top byte of the first fill; the image itself is written at the end.
  std::vector<std::uint8_t> sum(kImageTexels, static_cast<std::uint8_t>(kNoiseFill >> 24));
  std::vector<std::uint8_t> grid;       // by row cell: grid[gy·s + gx], for the rows' sake
  std::vector<float> fxTable;           // the fraction across a cell, fx and fy alike
  std::vector<double> oneMinusFxTable;  // 1 − fx in float, widened
  std::vector<double> upper(kSide);
  std::vector<double> lower(kSide);
  std::vector<int> rowAdd(kSide);
  for (int octave = 1; octave <= kNoiseOctaves; ++octave) {
    const int cells = 1 << (octave + 3);
    const std::uint64_t draws = static_cast<std::uint64_t>(cells) * cells;
    // Cell values stay below 255, so the whole part of the blend does too and an octave whose
    // weight is 1/256 or less adds 0 everywhere: only its draws are made.
    if ((kNoiseCellValues - 1) >> octave == 0) {
      random.skip(draws);
      continue;
    }
    const int edge = kSide / cells;
    // Drawn column cell by column cell, each down its rows.
    grid.resize(draws);
    for (int gx = 0; gx < cells; ++gx)
      for (int gy = 0; gy < cells; ++gy)
        grid[static_cast<std::size_t>(gy) * cells + gx] =
            static_cast<std::uint8_t>(random.draw() % kNoiseCellValues);

    const float inv = 1.0f / static_cast<float>(edge);
    fxTable.resize(edge);
    oneMinusFxTable.resize(edge);
    for (int k = 0; k < edge; ++k) {
      fxTable[k] = static_cast<float>(k) * inv;
      oneMinusFxTable[k] = 1.0f - fxTable[k];
    }
    // Blending across a cell does not depend on the row: do it once per band of cell rows for
    // the band's top and bottom cell values, then blend down each row of the band.
    for (int gy = 0; gy < cells; ++gy) {
      const std::uint8_t* top = grid.data() + static_cast<std::size_t>(gy) * cells;
      const std::uint8_t* bottom = grid.data() + static_cast<std::size_t>((gy + 1) % cells) * cells;
      for (int gx = 0; gx < cells; ++gx) {
        const int px = (gx + 1) % cells;
        const float pTop = top[px];
        const float pBottom = bottom[px];
        const double qTop = top[gx];
        const double qBottom = bottom[gx];
        double* cellUpper = upper.data() + gx * edge;
        double* cellLower = lower.data() + gx * edge;
        for (int k = 0; k < edge; ++k) {
          const float fx = fxTable[k];
          const double oneMinusFx = oneMinusFxTable[k];
          cellUpper[k] = static_cast<double>(pTop * fx) + qTop * oneMinusFx;
          cellLower[k] = static_cast<double>(pBottom * fx) + qBottom * oneMinusFx;
        }
      }
      for (int k = 0; k < edge; ++k) {
        const int y = gy * edge + k;
        const double fy = fxTable[k];
        const double oneMinusFy = oneMinusFxTable[k];
        for (int x = 0; x < kSide; ++x)
          rowAdd[x] = static_cast<int>(upper[x] * oneMinusFy + lower[x] * fy);
        // truncate(truncate(v) × 0.5^octave) is a shift of the whole part.
        std::uint8_t* row = sum.data() + static_cast<std::size_t>(y) * kSide;
        for (int x = 0; x < kSide; ++x)
          row[x] = static_cast<std::uint8_t>(row[x] + (rowAdd[x] >> octave));
      }
    }
  }
  for (std::size_t i = 0; i < kImageTexels; ++i) image[i] = sum[i] * 0x01010101u;
}

// --- Blobs -------------------------------------------------------------------------------------

void stampBlob(std::uint32_t* image, float cx, float cy, int strength) {
  stampDisc(image, cx, cy, strength);
}

void generateBlobs(std::uint32_t* image, TextureRandom& random) {
  generateBlobs(image, random, [image](int row, int column) {
    return static_cast<unsigned>(image[static_cast<std::size_t>(row) * kSide + column] & 0xFF);
  });
}

void generateBlobs(std::uint32_t* image, TextureRandom& random,
                   const std::function<unsigned(int row, int column)>& level) {
  struct Stamp {
    int column, row, strength;
  };
  // Every centre and strength first: the second group's strengths come from the old image,
  // which the sums then overwrite.
  std::vector<Stamp> stamps(kRandomBlobs + kSourceBlobs);
  for (int k = 0; k < kRandomBlobs; ++k) {
    Stamp& stamp = stamps[k];
    stamp.column = random.draw() % kSide;
    stamp.row = random.draw() % kSide;
    stamp.strength = random.draw() % 128;
  }
  for (int k = kRandomBlobs; k < kRandomBlobs + kSourceBlobs; ++k) {
    Stamp& stamp = stamps[k];
    stamp.column = random.draw() % kSide;
    stamp.row = random.draw() % kSide;
    stamp.strength = static_cast<int>((level(stamp.row, stamp.column) >> 1) & 0x7F);
  }
  // Every addend is at least 0, so saturating sums do not depend on the order of the stamps:
  // stamp them row by row, which keeps the rows they touch in the cache. A stamp of strength 0
  // adds nothing anywhere (its best add is truncate(0)).
  std::vector<int> rowStart(kSide + 1, 0);
  for (const Stamp& stamp : stamps)
    if (stamp.strength != 0) ++rowStart[stamp.row + 1];
  for (int row = 0; row < kSide; ++row) rowStart[row + 1] += rowStart[row];
  std::vector<Stamp> byRow(static_cast<std::size_t>(rowStart[kSide]));
  for (const Stamp& stamp : stamps)
    if (stamp.strength != 0) byRow[rowStart[stamp.row]++] = stamp;
  std::vector<std::uint8_t> sum(kImageTexels + kDiscLanes, 0);
  for (const Stamp& stamp : byRow)
    stampIntegerDisc(sum.data(), stamp.column, stamp.row, stamp.strength);
  for (std::size_t i = 0; i < kImageTexels; ++i) image[i] = sum[i] * 0x01010101u;
}

// --- Mandelbrot --------------------------------------------------------------------------------

void generateMandelbrotRows(std::uint32_t* image, int firstRow, int endRow) {
  for (int y = firstRow; y < endRow; ++y) {
    const double ci =
        static_cast<double>(y - kMandelbrotCentre) * kMandelbrotStep + kMandelbrotImaginaryOffset;
    std::uint32_t* row = image + static_cast<std::size_t>(y) * kSide;
    double cr[kSide];
    for (int x = 0; x < kSide; ++x)
      cr[x] = static_cast<double>(x - kMandelbrotCentre) * kMandelbrotStep + kMandelbrotRealOffset;
#if defined(__SSE2__)
    // Four points at a time in two vectors of two, each lane counting while it stays inside;
    // the operations per lane are the scalar ones.
    const __m128d sign = _mm_set1_pd(-0.0);
    const __m128d bound = _mm_set1_pd(kMandelbrotBound);
    const __m128d two = _mm_set1_pd(2.0);
    const __m128d one = _mm_set1_pd(1.0);
    const __m128d imaginary = _mm_set1_pd(ci);
    for (int x = 0; x < kSide; x += 4) {
      const __m128d real0 = _mm_loadu_pd(cr + x);
      const __m128d real1 = _mm_loadu_pd(cr + x + 2);
      __m128d zr0 = real0, zi0 = imaginary, zr1 = real1, zi1 = imaginary;
      __m128d inside0 = _mm_cmpeq_pd(real0, real0), inside1 = inside0;  // all ones
      __m128d n0 = _mm_setzero_pd(), n1 = n0;
      for (int step = 0; step < kMandelbrotMaxCount; ++step) {
        const __m128d nr0 =
            _mm_add_pd(_mm_sub_pd(_mm_mul_pd(zr0, zr0), _mm_mul_pd(zi0, zi0)), real0);
        const __m128d nr1 =
            _mm_add_pd(_mm_sub_pd(_mm_mul_pd(zr1, zr1), _mm_mul_pd(zi1, zi1)), real1);
        zi0 = _mm_add_pd(_mm_mul_pd(_mm_mul_pd(two, zr0), zi0), imaginary);
        zi1 = _mm_add_pd(_mm_mul_pd(_mm_mul_pd(two, zr1), zi1), imaginary);
        zr0 = nr0;
        zr1 = nr1;
        const __m128d size0 = _mm_add_pd(_mm_andnot_pd(sign, zr0), _mm_andnot_pd(sign, zi0));
        const __m128d size1 = _mm_add_pd(_mm_andnot_pd(sign, zr1), _mm_andnot_pd(sign, zi1));
        inside0 = _mm_andnot_pd(_mm_cmpgt_pd(size0, bound), inside0);
        inside1 = _mm_andnot_pd(_mm_cmpgt_pd(size1, bound), inside1);
        n0 = _mm_add_pd(n0, _mm_and_pd(inside0, one));
        n1 = _mm_add_pd(n1, _mm_and_pd(inside1, one));
        if (_mm_movemask_pd(_mm_or_pd(inside0, inside1)) == 0) break;
      }
      alignas(16) double counts[4];
      _mm_store_pd(counts, n0);
      _mm_store_pd(counts + 2, n1);
      for (int lane = 0; lane < 4; ++lane)
        row[x + lane] = static_cast<std::uint32_t>(counts[lane]) * 0x01010101u;
    }
#else
    for (int x = 0; x < kSide; ++x)
      row[x] = static_cast<std::uint32_t>(mandelbrotEscapeCount(cr[x], ci)) * 0x01010101u;
#endif
  }
}

void generateMandelbrot(std::uint32_t* image) {
  // Every texel is written: no clearing first.
  generateMandelbrotRows(image, 0, kSide);
}

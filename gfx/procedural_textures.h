// The image generators of the procedural textures: a fractal tree from an iterated function
// system, eight-octave value noise, soft random blobs (also the pass that turns a text card into
// glowing dots) and a Mandelbrot escape-count image. Each works on one 2048 x 2048 image of 32-bit
// texels in the layout of gfx/texture_cache.h and draws its random numbers from a TextureRandom.
//
// The generators are bit-exact with the plain loops they stand for, but arranged for speed:
// counters and blob sums live in bytes, a blob touches only the texels its disc can reach, several
// tree paths or Mandelbrot points share vector registers, and the work that has no order
// (Mandelbrot rows, segments of the tree's path) can be split between threads. Nothing here
// touches the GPU.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

// Texture side in texels and texels per image.
constexpr int kImageSide = 2048;
constexpr std::size_t kImageTexels = static_cast<std::size_t>(kImageSide) * kImageSide;

// The one random sequence of the textures: a linear congruential generator with the constants of
// the classic C library, starting at 1. Every texture's content follows from where in the
// sequence its generator starts, so the state can also be jumped ahead without drawing.
class TextureRandom {
 public:
  static constexpr std::uint32_t kMultiplier = 214013;
  static constexpr std::uint32_t kIncrement = 2531011;

  explicit constexpr TextureRandom(std::uint32_t seed = 1) : state(seed) {}

  // The next number, 0 to 32767.
  int draw() {
    state = state * kMultiplier + kIncrement;
    return static_cast<int>((state >> 16) & 0x7FFF);
  }
  // Moves the sequence on by the given number of draws in O(log draws) steps.
  void skip(std::uint64_t draws);

  std::uint32_t state;
};

// Draws each generator makes, whatever the image holds.
constexpr std::uint64_t kFractalTreeIterations = 0x4000000;
constexpr std::uint64_t kFractalTreeDraws = kFractalTreeIterations;
constexpr std::uint64_t kValueNoiseDraws = 5592320;  // 16² + 32² + ... + 2048²
constexpr int kRandomBlobs = 0x4000;                 // stamps with a random strength
constexpr int kSourceBlobs = 0x6000;                 // stamps whose strength the source image gives
constexpr std::uint64_t kBlobsDraws = 3 * kRandomBlobs + 2 * kSourceBlobs;

// Stores value into every texel.
void fillScratch(std::uint32_t* image, std::uint32_t value);

// Index 1: the fractal tree, 67,108,864 iterations of five affine maps chosen at random, each
// visited texel coloured by how often it was hit. The image's prior content is ignored.
void generateFractalTree(std::uint32_t* image, TextureRandom& random);

// Index 2: eight octaves of tiling value noise, grey in all four channels.
void generateValueNoise(std::uint32_t* image, TextureRandom& random);

// Index 3 and the cards: replaces the image by 40,960 soft discs, the last 24,576 of them as
// strong as half the lowest byte of the old image under their centre. Grey in all four channels.
void generateBlobs(std::uint32_t* image, TextureRandom& random);
// The same over a picture given texel by texel instead of by the image: level(row, column) is
// the lowest byte of the old texel there. The image's content is not read, only replaced.
void generateBlobs(std::uint32_t* image, TextureRandom& random,
                   const std::function<unsigned(int row, int column)>& level);

// Adds one soft disc of radius √32 centred at (column cx, row cy), full strength at the centre,
// to every texel it reaches inside the image; texels saturate at 255.
void stampBlob(std::uint32_t* image, float cx, float cy, int strength);

// Index 32: Mandelbrot escape counts (0 to 255) of a window on the set's upper edge, grey.
void generateMandelbrot(std::uint32_t* image);

// The escape count of one point c = cr + i·ci: z starts at c and steps to z² + c; the count is
// the number of steps after which |Re z| + |Im z| is still at most 8, up to 255.
int mandelbrotEscapeCount(double cr, double ci);

// --- Pieces for running one texture on several threads ---------------------------------------

// Mandelbrot rows [firstRow, endRow) only; rows are independent of each other.
void generateMandelbrotRows(std::uint32_t* image, int firstRow, int endRow);

// The tree's iteration split into equal segments that are walked at the same time: four at once
// in one thread (two to a vector register, and the two vectors' float chains overlap in the
// processor) and several such jobs on different threads. Each job counts its hits (saturating at
// 255) into bytes of its own; saturating counts add up exactly. A segment cannot know where the
// one before it ends, so it starts a little earlier from a guess; the maps contract, so in float
// arithmetic the guess falls onto the true path within a few dozen steps. combine() checks every
// seam; should a guess ever have missed, it walks the whole path again, so the result is always
// exact.
class FractalTreeSegments {
 public:
  static constexpr int kLanes = 4;  // segments walked together by one job
  // From the tree's own starting point a guess meets the true path within 28 steps at every one
  // of 63 split points tried; the margin costs nothing measurable.
  static constexpr std::uint64_t kWarmUp = 4096;

  // random: the sequence at the start of the tree; jobs: a power of two up to 64; warmUp:
  // uncounted steps a segment walks from its guess before its first counted step.
  FractalTreeSegments(const TextureRandom& random, int jobs, std::uint64_t warmUp = kWarmUp);

  int jobCount() const { return static_cast<int>(jobs_.size()); }
  // Runs one job; different jobs may run on different threads at the same time.
  void run(int job);
  // After every job has run: writes the tree's image. Returns false when a seam missed and the
  // path had to be walked again.
  bool combine(std::uint32_t* image);

 private:
  struct Point {
    float x, y;
    bool operator==(const Point&) const = default;
  };
  struct Segment {
    std::uint64_t first = 0;  // first iteration
    Point start{};            // the point it started from (a guess, except for segment 0)
    Point end{};
  };
  // Walks the segments [first, first + kLanes) side by side, counting into counts.
  void walk(std::uint8_t* counts, int first);

  TextureRandom random_;
  std::uint64_t warmUp_;
  std::uint64_t segmentLength_;
  std::vector<Segment> segments_;
  std::vector<std::vector<std::uint8_t>> jobs_;  // each job's counts
};

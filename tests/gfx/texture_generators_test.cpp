// The procedural textures on the CPU: the random sequence and its jumps, the generators' stated
// facts, and every fast image compared texel for texel with the plain reference loops, each
// started where the show's order of requests puts it.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <ostream>
#include <new>
#include <vector>

#include "gfx/procedural_textures.h"
#include "gfx/text_cards.h"
#include "gfx/texture_images.h"
#include "platform/os/memory.h"
#include "tests/gfx/texture_reference.h"

namespace {

// Draws per generator as the images are defined, kept apart from the code under test.
constexpr std::uint64_t kBlobDraws = 0x4000 * 3 + 0x6000 * 2;
constexpr std::uint64_t kNoiseDraws =
    16 * 16 + 32 * 32 + 64 * 64 + 128 * 128 + 256 * 256 + 512 * 512 + 1024 * 1024 + 2048 * 2048;
constexpr std::uint64_t kTreeDraws = 0x4000000;

constexpr std::size_t kTexels = 2048 * 2048;

std::uint64_t fnv1a(const std::vector<std::uint32_t>& image) {
  std::uint64_t hash = 0xCBF29CE484222325ull;
  for (std::uint32_t word : image) {
    for (int byte = 0; byte < 4; ++byte) {
      hash ^= (word >> (8 * byte)) & 0xFF;
      hash *= 0x100000001B3ull;
    }
  }
  return hash;
}

std::uint32_t texel(const std::vector<std::uint32_t>& image, int row, int column) {
  return image[static_cast<std::size_t>(row) * 2048 + column];
}

// The reference sequence stepped one draw at a time through the textures the show makes before
// the given index.
reference::Random referenceRandomAt(int index) {
  struct Made {
    int index;
    std::uint64_t draws;
  };
  const Made order[] = {{3, kBlobDraws},  {2, kNoiseDraws}, {1, kTreeDraws},  {32, 0},
                        {5, kBlobDraws},  {6, kBlobDraws},  {7, kBlobDraws},  {8, kBlobDraws},
                        {9, kBlobDraws},  {10, kBlobDraws}, {11, kBlobDraws}, {12, kBlobDraws},
                        {13, kBlobDraws}, {14, kBlobDraws}, {15, kBlobDraws}, {16, kBlobDraws},
                        {17, kBlobDraws}};
  reference::Random random;
  for (const Made& made : order) {
    if (made.index == index) break;
    for (std::uint64_t k = 0; k < made.draws; ++k) random.draw();
  }
  return random;
}

TEST(TextureRandom, StartsWithTheClassicSequence) {
  TextureRandom random;
  EXPECT_EQ(random.draw(), 41);
  EXPECT_EQ(random.draw(), 18467);
  EXPECT_EQ(random.draw(), 6334);
}

TEST(TextureRandom, SkipLandsWhereSingleDrawsLand) {
  const std::uint64_t counts[] = {0, 1, 2, 3, 255, 256, 65535, 98304, 1000003};
  for (std::uint32_t seed : {1u, 0xDEADBEEFu}) {
    for (std::uint64_t count : counts) {
      reference::Random stepped{seed};
      for (std::uint64_t k = 0; k < count; ++k) stepped.draw();
      TextureRandom jumped(seed);
      jumped.skip(count);
      EXPECT_EQ(jumped.state, stepped.state) << "seed " << seed << ", " << count << " draws";
    }
  }
}

TEST(TextureRandom, EachIndexStartsAfterTheShowsEarlierRequests) {
  for (int index : {3, 2, 1, 32, 5, 17})
    EXPECT_EQ(textureRandomAt(index).state, referenceRandomAt(index).state) << "index " << index;
}

TEST(TextureRandom, GeneratorsDrawTheirStatedCounts) {
  std::vector<std::uint32_t> image(kTexels, 0);
  struct Case {
    const char* name;
    void (*generate)(std::uint32_t*, TextureRandom&);
    std::uint64_t draws;
  };
  const Case cases[] = {{"blobs", generateBlobs, kBlobDraws},
                        {"value noise", generateValueNoise, kNoiseDraws}};
  for (const Case& c : cases) {
    TextureRandom random(77);
    c.generate(image.data(), random);
    reference::Random stepped{77};
    for (std::uint64_t k = 0; k < c.draws; ++k) stepped.draw();
    EXPECT_EQ(random.state, stepped.state) << c.name;
  }
  struct Count {
    int index;
    std::uint64_t draws;
  };
  const Count counts[] = {{1, kTreeDraws},  {2, kNoiseDraws}, {3, kBlobDraws}, {5, kBlobDraws},
                          {17, kBlobDraws}, {32, 0},          {0, 0},          {4, 0},
                          {18, 0},          {255, 0}};
  for (const Count& c : counts) EXPECT_EQ(textureDraws(c.index), c.draws) << "index " << c.index;
}

// --- Facts of single generators ----------------------------------------------------------------

TEST(Blobs, TheShowsFirstBlobSitsAtColumn41Row35WithStrength62) {
  // Index 3 is the first texture the show makes, so its first three draws place the first blob.
  const std::vector<std::uint32_t> image = textureImage(3);
  const std::uint32_t centre = texel(image, 35, 41);
  EXPECT_GE(centre & 0xFF, 62u);
  EXPECT_EQ(centre, (centre & 0xFF) * 0x01010101u) << "grey in all four channels";
}

TEST(Blobs, StampsNearTheEdgesTouchOnlyTexelsInsideAndMatchTheFullWindow) {
  struct Centre {
    float column, row;
  };
  const Centre centres[] = {
      {0, 0},   {2047, 2047},   {2047, 0},           {0, 2047}, {3, 1000},   {2044, 500},
      {700, 2}, {10.5f, 3.25f}, {2046.75f, 2040.5f}, {-3, 5},   {2050, 2044}};
  for (const Centre& c : centres) {
    std::vector<std::uint32_t> fast(kTexels, 0);
    reference::Image plain = reference::blankImage();
    stampBlob(fast.data(), c.column, c.row, 127);
    reference::stampBlob(plain, c.column, c.row, 127);
    EXPECT_EQ(fast, plain) << "centre " << c.column << ", " << c.row;
  }
  // A corner disc keeps the quarter that lies inside: the 15 offsets with dx, dy >= 0 and
  // dx² + dy² <= 15, where 127 − d² × 255/32 is still at least 1.
  std::vector<std::uint32_t> corner(kTexels, 0);
  stampBlob(corner.data(), 0, 0, 127);
  int touched = 0;
  for (std::uint32_t word : corner) touched += word != 0 ? 1 : 0;
  EXPECT_EQ(touched, 15);
  EXPECT_EQ(texel(corner, 0, 0), 127u);
}

TEST(Blobs, RepeatedStampsSaturateAt255) {
  struct Case {
    int stamps;
    std::uint32_t centre;
    std::uint32_t fiveAway;  // d² = 25: 127 − 199.2 is negative, nothing is added
    std::uint32_t oneAway;   // d² = 1: 127 − 7.97 truncates to 119
  };
  const Case cases[] = {{1, 127, 0, 119}, {2, 254, 0, 238}, {3, 255, 0, 255}, {9, 255, 0, 255}};
  for (const Case& c : cases) {
    std::vector<std::uint32_t> image(kTexels, 0);
    for (int k = 0; k < c.stamps; ++k) stampBlob(image.data(), 100, 200, 127);
    EXPECT_EQ(texel(image, 200, 100), c.centre) << c.stamps << " stamps";
    EXPECT_EQ(texel(image, 205, 100), c.fiveAway) << c.stamps << " stamps";
    EXPECT_EQ(texel(image, 200, 101), c.oneAway) << c.stamps << " stamps";
  }
}

TEST(FractalTree, CountsBecomeTheStatedWords) {
  const std::vector<std::uint32_t> image = textureImage(1);
  bool once = false;
  bool saturated = false;
  for (std::uint32_t word : image) {
    once = once || word == 0xFF008202u;            // m = 1
    saturated = saturated || word == 0xFF817FFEu;  // m = 255
  }
  EXPECT_TRUE(once);
  EXPECT_TRUE(saturated);
  EXPECT_EQ(image[0], 0u) << "word 0 is never counted";
}

TEST(FractalTree, AMissedSeamIsWalkedAgainAndStaysExact) {
  const TextureRandom start = textureRandomAt(1);
  std::vector<std::uint32_t> guessed(kTexels);
  FractalTreeSegments segments(start, 4);
  for (int job = 0; job < segments.jobCount(); ++job) segments.run(job);
  EXPECT_TRUE(segments.combine(guessed.data())) << "the warm-up should meet the true path";

  // Without a warm-up every later segment starts at the tree's starting point: wrong seams.
  std::vector<std::uint32_t> unwarmed(kTexels);
  FractalTreeSegments cold(start, 4, 0);
  for (int job = 0; job < cold.jobCount(); ++job) cold.run(job);
  EXPECT_FALSE(cold.combine(unwarmed.data()));
  EXPECT_EQ(unwarmed, guessed);
}

TEST(Mandelbrot, EscapeCounts) {
  struct Case {
    double cr, ci;
    int count;
  };
  const Case cases[] = {
      {0.0, 0.0, 255},   // the centre never leaves
      {-1.0, 0.0, 255},  // a two-cycle between −1 and 0
      {-2.0, 0.0, 255},  // the set's tip: 2, 2, 2, ...
      {3.0, 0.0, 0},     // c² + c = 12 leaves at the first step
      {0.0, 3.0, 0},     // −9 + 3i
      {2.0, 0.0, 1},     // 6, then 38
  };
  for (const Case& c : cases)
    EXPECT_EQ(mandelbrotEscapeCount(c.cr, c.ci), c.count) << c.cr << " + " << c.ci << "i";
}

TEST(TextureImages, ThePlainPathOverAnyOldContentMakesTheWorkshopsImage) {
  // Images are reused memory: whatever they held must not show through.
  for (int index : {3, 2, 32, 17, 0, 40}) {
    std::vector<std::uint32_t> image(kTexels, 0xA5A5A5A5u);
    makeTextureImage(index, image.data(), textureRandomAt(index));
    EXPECT_EQ(image, textureImage(index)) << "index " << index;
  }
  EXPECT_EQ(textureImage(40), std::vector<std::uint32_t>(kTexels, 0u)) << "no generator: black";
}

TEST(TextureImages, AWorkshopHandsOutEachImageOnceInAnyOrder) {
  const int indices[] = {3, 32, 17, 5};
  struct Case {
    int threads;     // with none, the taker does every job itself
    int heldImages;  // 1: the workers stop after one image nobody took (0: no limit)
  };
  for (const Case c : {Case{0, 0}, Case{2, 0}, Case{2, 1}}) {
    SCOPED_TRACE(testing::Message() << c.threads << " workers, limit " << c.heldImages);
    TextureWorkshop workshop(indices, 4, c.threads, c.heldImages);
    EXPECT_FALSE(workshop.holds(1)) << "not one of its images";
    // Out of the order they are made in, so the limit is reached before the first request is
    // met; each image goes back after use and its block is used again for a later one.
    for (int index : {17, 32, 3, 5}) {
      ASSERT_TRUE(workshop.holds(index));
      TextureWorkshop::Image image = workshop.take(index);
      ASSERT_NE(image, nullptr);
      EXPECT_TRUE(std::equal(image.get(), image.get() + kTexels, textureImage(index).begin()))
          << "index " << index;
      EXPECT_FALSE(workshop.holds(index));
      EXPECT_FALSE(workshop.ready(index));
      EXPECT_GT(workshop.workSeconds(index), 0.0);
      workshop.giveBack(std::move(image));
    }
  }
}

TEST(TextureImages, WorkAheadStopsAtTheHeldLimitAndGoesOnOnceAnImageIsTaken) {
  // Without workers, as in a page: the idle time's jobs hold at most two images nobody took;
  // an image taken frees a place, and what was made ahead is the image the show wants.
  const int indices[] = {32, 17, 5, 3};  // 32 is four jobs, the others one each
  TextureWorkshop workshop(indices, 4, 0, 2);
  using Ahead = TextureWorkshop::AheadResult;
  int worked = 0;
  Ahead result;
  while ((result = workshop.workAhead()) == Ahead::Worked) ++worked;
  EXPECT_EQ(result, Ahead::Waiting);
  EXPECT_EQ(worked, 5) << "the Mandelbrot image's four bands and one card";
  EXPECT_TRUE(workshop.ready(32));
  EXPECT_TRUE(workshop.ready(17));
  EXPECT_FALSE(workshop.ready(5));
  const double seconds = workshop.workSeconds(17);
  TextureWorkshop::Image image = workshop.take(17);
  ASSERT_NE(image, nullptr);
  EXPECT_TRUE(std::equal(image.get(), image.get() + kTexels, textureImage(17).begin()));
  EXPECT_EQ(workshop.workSeconds(17), seconds) << "taken as it was made ahead, not made again";
  workshop.giveBack(std::move(image));

  EXPECT_EQ(workshop.workAhead(), Ahead::Worked);
  EXPECT_TRUE(workshop.ready(5));
  EXPECT_EQ(workshop.workAhead(), Ahead::Waiting);
  for (int index : {32, 5, 3}) {
    image = workshop.take(index);
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(std::equal(image.get(), image.get() + kTexels, textureImage(index).begin()))
        << "index " << index;
    workshop.giveBack(std::move(image));
  }
  EXPECT_EQ(workshop.workAhead(), Ahead::Done);
}

TEST(TextureImages, MemoryThatRunsOutOnAnyThreadReachesTheTaker) {
  // The second block asked for cannot be had; whichever image wanted it, on a worker or on the
  // taker's thread, its taker gets std::bad_alloc and every other image comes out whole.
  static std::atomic<int> blocksAskedFor;
  const TextureWorkshop::BlockSource secondRefused = [](std::size_t bytes) -> void* {
    return blocksAskedFor.fetch_add(1) == 1 ? nullptr : platform::allocateLargeBlock(bytes);
  };
  const int indices[] = {3, 32, 17, 5};
  for (int threads : {0, 2}) {
    SCOPED_TRACE(testing::Message() << threads << " workers");
    blocksAskedFor = 0;
    TextureWorkshop workshop(indices, 4, threads, 0, secondRefused);
    int refused = 0;
    for (int index : indices) {
      try {
        TextureWorkshop::Image image = workshop.take(index);
        ASSERT_NE(image, nullptr);
        EXPECT_TRUE(std::equal(image.get(), image.get() + kTexels, textureImage(index).begin()))
            << "index " << index;
      } catch (const std::bad_alloc&) {
        ++refused;
      }
    }
    EXPECT_EQ(refused, 1);
  }
}

// --- Whole images against the plain loops ------------------------------------------------------

struct ImageCase {
  int index;
  // FNV-1a over the image's bytes, pinned once the fast image matched the plain loops; 0 for
  // the cards, whose letters depend on the font rasteriser's version.
  std::uint64_t checksum;
};

void PrintTo(const ImageCase& c, std::ostream* out) { *out << "index " << c.index; }

class WholeImage : public ::testing::TestWithParam<ImageCase> {};

TEST_P(WholeImage, MatchesThePlainLoopsStartedInTheShowsOrder) {
  const int index = GetParam().index;
  reference::Random random = referenceRandomAt(index);
  reference::Image plain = reference::blankImage();
  switch (index) {
    case 1:
      reference::generateFractalTree(plain, random);
      break;
    case 2:
      reference::generateValueNoise(plain, random);
      break;
    case 3:
      reference::generateBlobs(plain, random);
      break;
    case 32:
      reference::generateMandelbrot(plain);
      break;
    default:
      drawCardText(plain.data(), cardText(index));
      reference::generateBlobs(plain, random);
      break;
  }
  const std::vector<std::uint32_t> fast = textureImage(index);
  ASSERT_EQ(fast.size(), plain.size());
  std::size_t differing = 0;
  std::size_t first = 0;
  for (std::size_t i = fast.size(); i-- > 0;) {
    if (fast[i] != plain[i]) {
      ++differing;
      first = i;
    }
  }
  EXPECT_EQ(differing, 0u) << "first at row " << first / 2048 << ", column " << first % 2048;
  if (GetParam().checksum != 0) {
    EXPECT_EQ(fnv1a(fast), GetParam().checksum);
  }
}

INSTANTIATE_TEST_SUITE_P(ShowTextures, WholeImage,
                         ::testing::Values(ImageCase{3, 0x8F02DE74CFDBDB85ull},
                                           ImageCase{2, 0xB376D10460757335ull},
                                           ImageCase{1, 0x09EE733C8CDFB42Full},
                                           ImageCase{32, 0x64FE18D2CE4722E1ull}, ImageCase{17, 0}),
                         [](const ::testing::TestParamInfo<ImageCase>& info) {
                           return "Index" + std::to_string(info.param.index);
                         });

}  // namespace

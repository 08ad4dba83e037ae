// The text cards: their texts, where their letters land (lines stacked 412 pixels apart from the
// first cell's top at row 204, centred, cut at the sides when wider than the image) and the
// texel layout the blob pass reads.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "gfx/text_cards.h"
#include "gfx/texture_cache.h"

namespace {

constexpr int kSide = 2048;
constexpr int kFirstCellTop = 204;
constexpr int kLineHeight = 412;  // a 400-pixel cell and 12 pixels of external leading

// Rows and columns that hold ink.
struct Ink {
  int top = -1, bottom = -1, left = -1, right = -1;
};

Ink inkIn(const std::vector<std::uint32_t>& image, int firstRow, int endRow) {
  Ink ink;
  for (int y = firstRow; y < endRow; ++y) {
    for (int x = 0; x < kSide; ++x) {
      if (image[static_cast<std::size_t>(y) * kSide + x] == 0) continue;
      if (ink.top < 0) ink.top = y;
      ink.bottom = y;
      if (ink.left < 0 || x < ink.left) ink.left = x;
      if (x > ink.right) ink.right = x;
    }
  }
  return ink;
}

std::vector<std::uint32_t> drawnCard(int index) {
  std::vector<std::uint32_t> image(static_cast<std::size_t>(kSide) * kSide, 0xDEADBEEFu);
  TextureCache::instance()->drawTextCard(image.data(), index);
  return image;
}

TEST(CardTexts, CardsAreIndices5To17) {
  EXPECT_EQ(cardText(4), nullptr);
  EXPECT_EQ(cardText(18), nullptr);
  EXPECT_EQ(cardText(32), nullptr);
  EXPECT_STREQ(cardText(5), "Vantor\nIntro\nV");
  EXPECT_STREQ(cardText(11), "GRAPHICS 2 BY:\nVANTOR O.");
  EXPECT_STREQ(cardText(17), "\nTHE END");
}

TEST(CardLayout, LettersLandInTheirLinesCells) {
  struct Case {
    int index;
    int firstLine;  // the line slot (0 from row 204, 1 from row 616, ...) of the first letters
    int lastLine;
  };
  // Cards 12, 13, 14 and 17 begin with a line break: their one line sits in slot 1.
  const Case cases[] = {{5, 0, 2},  {6, 0, 1},  {7, 0, 2},  {8, 0, 1},  {9, 0, 1},
                        {10, 0, 1}, {11, 0, 1}, {12, 1, 1}, {13, 1, 1}, {14, 1, 1},
                        {15, 0, 1}, {16, 0, 1}, {17, 1, 1}};
  for (const Case& c : cases) {
    const std::vector<std::uint32_t> image = drawnCard(c.index);
    const Ink ink = inkIn(image, 0, kSide);
    // Capitals rise about 250 pixels above the baseline, which lies 324 pixels below a cell's
    // top; none of the texts has a descender.
    const int firstTop = kFirstCellTop + c.firstLine * kLineHeight;
    const int lastBaseline = kFirstCellTop + c.lastLine * kLineHeight + 324;
    EXPECT_GE(ink.top, firstTop + 60) << "card " << c.index;
    EXPECT_LE(ink.top, firstTop + 90) << "card " << c.index;
    EXPECT_GE(ink.bottom, lastBaseline - 2) << "card " << c.index;
    EXPECT_LE(ink.bottom, lastBaseline + 6) << "card " << c.index;
    // Every line between holds letters too, and the gap between lines is empty.
    for (int line = c.firstLine; line <= c.lastLine; ++line) {
      const int cellTop = kFirstCellTop + line * kLineHeight;
      EXPECT_GE(inkIn(image, cellTop, cellTop + 400).top, 0)
          << "card " << c.index << ", line " << line;
      EXPECT_LT(inkIn(image, cellTop + 340, cellTop + 400 + 60).top, 0)
          << "card " << c.index << ", below line " << line;
    }
  }
}

TEST(CardLayout, LinesAreCentredAndCutAtBothSidesWhenTooWide) {
  struct Case {
    int index;
    int line;
    bool tooWide;
  };
  const Case cases[] = {
      {13, 1, false}, {17, 1, false}, {5, 0, false}, {11, 0, true}, {16, 1, true}};
  for (const Case& c : cases) {
    const std::vector<std::uint32_t> image = drawnCard(c.index);
    const int cellTop = kFirstCellTop + c.line * kLineHeight;
    const Ink ink = inkIn(image, cellTop, cellTop + 400);
    if (c.tooWide) {
      EXPECT_EQ(ink.left, 0) << "card " << c.index;
      EXPECT_EQ(ink.right, kSide - 1) << "card " << c.index;
    } else {
      // The pen box is centred; the ink inside it leaves side bearings of a few dozen pixels.
      EXPECT_NEAR(ink.left, kSide - 1 - ink.right, 40) << "card " << c.index;
      EXPECT_GT(ink.left, 100) << "card " << c.index;
    }
  }
}

TEST(CardLayout, WhiteOnBlackInBlueGreenRedFromTheLowestByteUp) {
  const std::vector<std::uint32_t> image = drawnCard(6);
  bool white = false;
  bool grey = false;
  std::size_t odd = 0;
  for (std::uint32_t word : image) {
    const std::uint32_t level = word & 0xFF;
    if (word != level * 0x00010101u) ++odd;
    white = white || word == 0x00FFFFFFu;
    grey = grey || (level > 0 && level < 255);
  }
  EXPECT_EQ(odd, 0u) << "equal blue, green and red, top byte 0";
  EXPECT_TRUE(white);
  EXPECT_TRUE(grey) << "anti-aliased edges";
  EXPECT_EQ(image[0], 0u) << "the whole image is cleared first";
}

TEST(CardLayout, TheBlobPassLooksUpWhatTheDrawnPictureHolds) {
  // The cards' blob pass reads levels from the laid-out lines instead of a drawn picture; both
  // must agree at every texel: three lines, a leading line break, wide lines cut at the sides.
  for (int index : {5, 11, 15, 16, 17}) {
    const std::vector<std::uint32_t> image = drawnCard(index);
    const CardLayout layout(cardText(index));
    std::size_t differing = 0;
    for (int row = 0; row < kSide; ++row)
      for (int column = 0; column < kSide; ++column)
        if (layout.levelAt(row, column) !=
            (image[static_cast<std::size_t>(row) * kSide + column] & 0xFF))
          ++differing;
    EXPECT_EQ(differing, 0u) << "card " << index;
  }
}

}  // namespace

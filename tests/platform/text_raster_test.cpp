// The FreeType text rasteriser: cell metrics from the font's tables, and ink where the glyphs are.
#include "platform/text/text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

struct InkBox {
  int left = 0;
  int top = 0;
  int right = -1;   // inclusive; -1 when there is no ink
  int bottom = -1;  // inclusive
};

InkBox inkBox(const platform::TextBitmap& bitmap) {
  InkBox box{bitmap.width, bitmap.height, -1, -1};
  for (int y = 0; y < bitmap.height; ++y) {
    for (int x = 0; x < bitmap.width; ++x) {
      if (bitmap.coverage[static_cast<std::size_t>(y) * bitmap.width + x] == 0) continue;
      box.left = std::min(box.left, x);
      box.right = std::max(box.right, x);
      box.top = std::min(box.top, y);
      box.bottom = std::max(box.bottom, y);
    }
  }
  return box;
}

TEST(TextRasterTest, CellMetricsComeFromTheFontTables) {
  // Liberation Sans: 2048 units per em, usWinAscent 1854, usWinDescent 434, hhea line gap 67.
  struct Case {
    int cell;
    int ascent;
    int descent;
    int lineGap;
  };
  const Case cases[] = {{400, 324, 76, 12}, {16, 13, 3, 0}, {2288, 1854, 434, 67}};
  for (const Case& test : cases) {
    const platform::FontMetrics metrics = platform::fontMetrics(test.cell);
    EXPECT_EQ(metrics.cellHeight, test.cell);
    EXPECT_EQ(metrics.ascent, test.ascent) << test.cell;
    EXPECT_EQ(metrics.descent, test.descent) << test.cell;
    EXPECT_EQ(metrics.lineGap, test.lineGap) << test.cell;
  }
}

TEST(TextRasterTest, LoadingAt16PixelsHasInkOnlyInsideItsBox) {
  const platform::TextBitmap bitmap = platform::renderTextLine("Loading...", 16);
  ASSERT_EQ(bitmap.height, 16);
  ASSERT_EQ(bitmap.coverage.size(), static_cast<std::size_t>(bitmap.width) * bitmap.height);
  EXPECT_EQ(bitmap.ascent, 13);
  EXPECT_EQ(bitmap.advance, platform::textAdvance("Loading...", 16));
  EXPECT_GE(bitmap.advance, 55);
  EXPECT_LE(bitmap.advance, 75);

  const InkBox box = inkBox(bitmap);
  ASSERT_GE(box.right, 0) << "no ink";
  // Capitals stand about 10 pixels above the baseline; only the g reaches below it.
  EXPECT_GE(box.top, bitmap.ascent - 11);
  EXPECT_LE(box.top, bitmap.ascent - 9);
  EXPECT_GT(box.bottom, bitmap.ascent);
  EXPECT_LE(box.bottom, bitmap.ascent + 3);
  EXPECT_LE(box.left, 2);
  EXPECT_LE(box.right, bitmap.advance);
  EXPECT_GE(box.right, bitmap.advance - 4);  // the last dot ends the line

  // The L's stem is solid ink; the row above the capitals holds none.
  int solid = 0;
  for (int y = box.top; y < bitmap.ascent; ++y) {
    const std::uint8_t* row = &bitmap.coverage[static_cast<std::size_t>(y) * bitmap.width];
    solid += *std::max_element(row, row + 4) > 200 ? 1 : 0;
  }
  EXPECT_GE(solid, 8);
}

TEST(TextRasterTest, CellHeightNotEmSizesTheGlyphs) {
  // At a 400-pixel cell the capital H stands 1409 / 2288 of it: about 246 pixels.
  const platform::TextBitmap bitmap = platform::renderTextLine("H", 400);
  const InkBox box = inkBox(bitmap);
  EXPECT_EQ(bitmap.ascent, 324);
  EXPECT_EQ(box.bottom, bitmap.ascent - 1);
  EXPECT_NEAR(box.bottom + 1 - box.top, 1409.0 * 400 / 2288, 2.0);
}

TEST(TextRasterTest, Utf8AndEdgeInputs) {
  EXPECT_EQ(platform::renderTextLine("", 16).width, 0);
  EXPECT_EQ(platform::renderTextLine(nullptr, 16).width, 0);
  EXPECT_EQ(platform::renderTextLine("A", 0).width, 0);

  // Two-byte and three-byte sequences are one glyph each, as wide as in any other spelling.
  const platform::TextBitmap accented = platform::renderTextLine("\xC3\xA9", 32);  // é
  EXPECT_GT(accented.advance, 0);
  EXPECT_LT(accented.advance, 32);
  EXPECT_GE(inkBox(accented).right, 0);
  EXPECT_EQ(platform::textAdvance("A\xE2\x80\x94" "A", 32),  // A—A
            platform::textAdvance("A", 32) * 2 + platform::textAdvance("\xE2\x80\x94", 32));

  // A malformed sequence must not swallow the text after it.
  EXPECT_GT(platform::textAdvance("\xC3" "AB", 32), platform::textAdvance("AB", 32));
  EXPECT_EQ(platform::renderTextLine("\xC3", 32).height, 32);
}

}  // namespace

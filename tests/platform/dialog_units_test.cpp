// The dialog's size on a small screen: the font, and with it every control, shrinks until the
// dialog fits, down to the smallest readable size; a screen of unknown size changes nothing.
#include "platform/window/dialog_units.h"

#include <gtest/gtest.h>

namespace {

namespace units = platform::dialog_units;

// The setup dialog's proportions: 260 x 115 dialog units at 8 points.
constexpr platform::DialogTemplate kTemplate{"fit test", 0, 0, 20, 40, 260, 115, 8, "Helv", {}};

struct PixelSize {
  int width;
  int height;
};

PixelSize dialogPixels(int pointSize) {
  const platform::DialogBaseUnits base = platform::dialogBaseUnits(pointSize);
  return {units::horizontalPixels(kTemplate.width, base),
          units::verticalPixels(kTemplate.height, base)};
}

bool fits(int pointSize, int screenWidth, int screenHeight) {
  const PixelSize size = dialogPixels(pointSize);
  return size.width <= screenWidth && size.height <= screenHeight;
}

TEST(DialogFit, TheLargestFontThatFitsTheScreenDownToTheSmallest) {
  const PixelSize full = dialogPixels(kTemplate.fontPointSize);
  ASSERT_GT(full.width, 320) << "the cases below assume a dialog wider than 320 pixels";
  struct Case {
    const char* what;
    int screenWidth;
    int screenHeight;
  };
  const Case cases[] = {
      {"a large screen", 1920, 1200},
      {"a screen of exactly the dialog's size", full.width, full.height},
      {"one pixel too narrow", full.width - 1, full.height},
      {"one pixel too low", full.width, full.height - 1},
      {"320 x 240", 320, 240},
      {"narrow but tall", 300, 2000},
      {"wide but low", 2000, 100},
      {"far too small for any size", 40, 30},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    const int points = units::fittingPointSize(kTemplate, test.screenWidth, test.screenHeight);
    EXPECT_LE(points, kTemplate.fontPointSize);
    EXPECT_GE(points, units::kSmallestPointSize);
    if (points > units::kSmallestPointSize) {
      EXPECT_TRUE(fits(points, test.screenWidth, test.screenHeight));
    }
    if (points < kTemplate.fontPointSize) {
      EXPECT_FALSE(fits(points + 1, test.screenWidth, test.screenHeight))
          << "a larger font would have fitted too";
    }
  }
  EXPECT_EQ(units::fittingPointSize(kTemplate, full.width, full.height), 8);
  EXPECT_LT(units::fittingPointSize(kTemplate, full.width - 1, full.height), 8);
  EXPECT_TRUE(fits(units::fittingPointSize(kTemplate, 320, 240), 320, 240));
  EXPECT_EQ(units::fittingPointSize(kTemplate, 40, 30), units::kSmallestPointSize);
}

TEST(DialogFit, AScreenOfUnknownSizeKeepsTheTemplatesFont) {
  for (const PixelSize screen : {PixelSize{0, 0}, PixelSize{0, 768}, PixelSize{1024, -1}}) {
    EXPECT_EQ(units::fittingPointSize(kTemplate, screen.width, screen.height), 8);
  }
}

TEST(DialogUnits, RoundHalvesAwayFromZeroAndMapEdgesOneByOne) {
  struct Case {
    int a, b, c, expected;
  };
  const Case cases[] = {{10, 7, 4, 18}, {-10, 7, 4, -18}, {9, 7, 4, 16}, {3, 12, 8, 5},
                        {0, 7, 4, 0},   {4, 7, 4, 7}};
  for (const Case& test : cases) {
    EXPECT_EQ(units::mulDiv(test.a, test.b, test.c), test.expected)
        << test.a << " * " << test.b << " / " << test.c;
  }
  // Two controls side by side, 10 units each, at 7 pixels per 4 units: the first ends where the
  // second begins although 10 units alone round to 18 pixels and the second gets 17.
  const platform::DialogBaseUnits base{7, 12};
  const platform::PixelRect left = units::controlRect({1, "", 0, {}, 0, 0, 10, 10}, base);
  const platform::PixelRect right = units::controlRect({2, "", 0, {}, 10, 0, 10, 10}, base);
  EXPECT_EQ(left.x + left.width, right.x);
  EXPECT_EQ(left.width, 18);
  EXPECT_EQ(right.width, 17);
}

}  // namespace

// Dialog units in pixels, shared by the forms of the dialogs (dialog_units.h).
#include "platform/window/dialog_units.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "platform/text/text.h"

namespace platform {

namespace {

constexpr int kScreenDpi = 96;
constexpr int kPointsPerInch = 72;
// The embedded face's cell over its em: (usWinAscent + usWinDescent) / unitsPerEm.
constexpr double kFontCellPerEm = (1854.0 + 434.0) / 2048.0;
// The average character width is taken over these letters, as dialog managers measure it.
constexpr char kAverageWidthLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
// std::size counts the terminating null, so subtracting one leaves the 52 letters.
constexpr int kAverageWidthLetterCount = static_cast<int>(std::size(kAverageWidthLetters)) - 1;

}  // namespace

namespace dialog_units {

int mulDiv(int a, int b, int c) {
  const long long product = static_cast<long long>(a) * b;
  const long long half = c / 2;
  // Adding or subtracting half of c before the truncating division rounds halves away from zero.
  // For example, mulDiv(5, 3, 4) is (15 + 2) / 4 = 4, and mulDiv(-5, 3, 4) is (-15 - 2) / 4 = -4.
  return static_cast<int>(product >= 0 ? (product + half) / c : (product - half) / c);
}

int cellHeight(int pointSize) {
  // The em in pixels at 96 dpi times the face's cell-to-em ratio (2288/2048, about 1.117). For
  // example, 9 points gives 12 pixels of em, and 12 × 1.117 = 13.4 rounds to 13. Sizes of zero or
  // less still yield a cell of 1.
  const double emPixels = static_cast<double>(pointSize) * kScreenDpi / kPointsPerInch;
  return std::max(1, static_cast<int>(std::lround(emPixels * kFontCellPerEm)));
}

int horizontalPixels(int dialogUnits, const DialogBaseUnits& units) {
  return mulDiv(dialogUnits, units.horizontal, 4);
}

int verticalPixels(int dialogUnits, const DialogBaseUnits& units) {
  return mulDiv(dialogUnits, units.vertical, 8);
}

PixelRect controlRect(const DialogControl& control, const DialogBaseUnits& units) {
  const int left = horizontalPixels(control.x, units);
  const int top = verticalPixels(control.y, units);
  // The size is the difference of two mapped edges, so a control ending where the next begins
  // shares that pixel edge.
  return {left, top, horizontalPixels(control.x + control.width, units) - left,
          verticalPixels(control.y + control.height, units) - top};
}

int fittingPointSize(const DialogTemplate& dialogTemplate, int screenWidth, int screenHeight) {
  int points = dialogTemplate.fontPointSize;
  if (screenWidth <= 0 || screenHeight <= 0) return points;
  // Steps down one point at a time until both sides fit. It stops at kSmallestPointSize even when
  // the dialog still does not fit.
  for (; points > kSmallestPointSize; --points) {
    const DialogBaseUnits units = dialogBaseUnits(points);
    if (horizontalPixels(dialogTemplate.width, units) <= screenWidth &&
        verticalPixels(dialogTemplate.height, units) <= screenHeight) {
      break;
    }
  }
  return points;
}

}  // namespace dialog_units

DialogBaseUnits dialogBaseUnits(int pointSize) {
  const int cell = dialog_units::cellHeight(pointSize);
  const int advance = textAdvance(kAverageWidthLetters, cell);
  DialogBaseUnits units;
  units.horizontal =
      std::max(1, (advance + kAverageWidthLetterCount / 2) / kAverageWidthLetterCount);
  units.vertical = cell;
  return units;
}

}  // namespace platform

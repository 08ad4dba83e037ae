// Card texts and their layout. The glyphs come from the platform's text rasteriser (the embedded
// sans-serif font with a 400-pixel character cell); the layout is done here as the window
// system's centred multi-line text drawing does it: a line's width is its pen advance, centred
// with integer halving, lines stacked by the cell height plus the external leading, nothing drawn
// above the layout rectangle's top.
#include "gfx/text_cards.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "gfx/procedural_textures.h"

namespace {

constexpr const char* kCardTexts[] = {
    "Vantor\nIntro\nV",            // 5
    "BRYNFALL\n2013",              // 6
    "CODE BY:\nVANTOR\nORLESK",    // 7
    "MUSIC BY:\nTAMBRIN",          // 8
    "DESIGN BY:\nVANTOR O.",       // 9
    "GRAPHICS BY:\nPELDOR",        // 10
    "GRAPHICS 2 BY:\nVANTOR O.",   // 11
    "\nMUZY:",                     // 12
    "\nILVA",                      // 13
    "\nMIRSANA",                   // 14
    "EVERYONE AT\nBRYNFALL 2013",  // 15
    "THANK YOU\nFOR WATCHING",     // 16
    "\nTHE END",                   // 17
};
static_assert(std::size(kCardTexts) == kLastCardTexture - kFirstCardTexture + 1);

constexpr std::uint32_t kGreyStep = 0x00010101;  // one level in blue, green and red

}  // namespace

const char* cardText(int index) {
  if (index < kFirstCardTexture || index > kLastCardTexture) return nullptr;
  return kCardTexts[index - kFirstCardTexture];
}

CardLayout::CardLayout(const char* text) {
  if (text == nullptr) return;
  const platform::FontMetrics metrics = platform::fontMetrics(kCardCellHeight);
  const int lineHeight = metrics.cellHeight + metrics.lineGap;
  const std::string all(text);
  int top = kCardTop;
  std::size_t begin = 0;
  while (top < kImageSide) {
    const std::size_t end = std::min(all.find('\n', begin), all.size());
    if (end > begin) {
      Line line;
      line.bitmap =
          platform::renderTextLine(all.substr(begin, end - begin).c_str(), kCardCellHeight);
      line.left = (kImageSide - line.bitmap.advance) / 2;
      line.top = top;
      lines_.push_back(std::move(line));
    }
    if (end == all.size()) break;
    top += lineHeight;
    begin = end + 1;
  }
}

unsigned CardLayout::levelAt(int row, int column) const {
  if (row < kCardTop || row >= kImageSide || column < 0 || column >= kImageSide) return 0;
  for (const Line& line : lines_) {
    const int y = row - line.top;
    const int x = column - line.left;
    if (y < 0 || y >= line.bitmap.height || x < 0 || x >= line.bitmap.width) continue;
    return line.bitmap.coverage[static_cast<std::size_t>(y) * line.bitmap.width + x];
  }
  return 0;
}

void CardLayout::draw(std::uint32_t* image) const {
  fillScratch(image, 0);
  for (const Line& line : lines_) {
    const platform::TextBitmap& bitmap = line.bitmap;
    const int firstColumn = std::max(0, -line.left);
    const int endColumn = std::min(bitmap.width, kImageSide - line.left);
    for (int y = 0; y < bitmap.height; ++y) {
      const int row = line.top + y;
      if (row < kCardTop || row >= kImageSide) continue;
      const std::uint8_t* coverage =
          bitmap.coverage.data() + static_cast<std::size_t>(y) * bitmap.width;
      std::uint32_t* target = image + static_cast<std::size_t>(row) * kImageSide + line.left;
      for (int x = firstColumn; x < endColumn; ++x) target[x] = coverage[x] * kGreyStep;
    }
  }
}

void drawCardText(std::uint32_t* image, const char* text) { CardLayout(text).draw(image); }

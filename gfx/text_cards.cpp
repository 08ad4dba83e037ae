// Card texts and their layout. The glyphs come from the platform's text rasteriser (the embedded
// sans-serif font with a 400-pixel character cell); the layout is done here as the window
// system's centred multi-line text drawing does it: a line's width is its pen advance, centred
// with integer halving, lines stacked by the cell height plus the external leading.
#include "gfx/text_cards.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "gfx/procedural_textures.h"
#include "platform/text.h"

namespace {

constexpr const char* kCardTexts[] = {
    "Vantor\nIntro\nV",                // 5
    "BRYNFALL\n2013",                  // 6
    "CODE BY:\nVANTOR\nORLESK",        // 7
    "MUSIC BY:\nTAMBRIN",              // 8
    "DESIGN BY:\nVANTOR O.",           // 9
    "GRAPHICS BY:\nPELDOR",            // 10
    "GRAPHICS 2 BY:\nVANTOR O.",       // 11
    "\nMUZY:",                         // 12
    "\nILVA",                          // 13
    "\nMIRSANA",                       // 14
    "EVERYONE AT\nBRYNFALL 2013",      // 15
    "THANK YOU\nFOR WATCHING",         // 16
    "\nTHE END",                       // 17
};
static_assert(std::size(kCardTexts) == kLastCardIndex - kFirstCardIndex + 1);

constexpr std::uint32_t kGreyLevels = 0x00010101;  // one coverage step in blue, green and red

// Copies one rendered line into the image with its cell's top-left at (left, top), clipped to
// the rows from kCardTop down and to the image's columns.
void placeLine(std::uint32_t* image, const platform::TextBitmap& line, int left, int top) {
  for (int row = 0; row < line.height; ++row) {
    const int y = top + row;
    if (y < kCardTop || y >= kImageSide) continue;
    const std::uint8_t* coverage = line.coverage.data() + static_cast<std::size_t>(row) * line.width;
    std::uint32_t* target = image + static_cast<std::size_t>(y) * kImageSide;
    const int first = std::max(0, -left);
    const int end = std::min(line.width, kImageSide - left);
    for (int column = first; column < end; ++column) {
      const std::uint32_t ink = coverage[column];
      if (ink != 0) target[left + column] = std::max(target[left + column], ink * kGreyLevels);
    }
  }
}

}  // namespace

const char* cardText(int index) {
  if (index < kFirstCardIndex || index > kLastCardIndex) return nullptr;
  return kCardTexts[index - kFirstCardIndex];
}

void drawCardText(std::uint32_t* image, const char* text) {
  fillScratch(image, 0);
  if (text == nullptr) return;
  const platform::FontMetrics metrics = platform::fontMetrics(kCardCellHeight);
  const int lineHeight = metrics.cellHeight + metrics.lineGap;
  int top = kCardTop;
  const std::string all(text);
  std::size_t begin = 0;
  for (;;) {
    const std::size_t end = std::min(all.find('\n', begin), all.size());
    const std::string line = all.substr(begin, end - begin);
    if (!line.empty()) {
      const platform::TextBitmap bitmap = platform::renderTextLine(line.c_str(), kCardCellHeight);
      placeLine(image, bitmap, (kImageSide - bitmap.advance) / 2, top);
    }
    if (end == all.size() || top >= kImageSide) break;
    top += lineHeight;
    begin = end + 1;
  }
}

// Text rasterisation with the sans-serif font carried inside the program.
//
// Sizes are character-cell heights, as the window system sizes its fonts: a cell of N pixels holds
// the font's full ascent plus descent (its usWinAscent + usWinDescent), so the em square is a little
// smaller than N. Metrics are computed from the font's own tables, not from rounded size metrics,
// so that layouts match the window system's to the pixel.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

struct FontMetrics {
  int cellHeight = 0;  // pixels: ascent + descent
  int ascent = 0;      // pixels from the top of the cell to the baseline
  int descent = 0;     // pixels from the baseline to the bottom of the cell
  int lineGap = 0;     // external leading in pixels, added between lines
};

// One line of text as 8-bit coverage (0 = no ink, 255 = full ink), row 0 at the top.
struct TextBitmap {
  int width = 0;             // pixels; at least the advance, wider when the last glyph overhangs
  int height = 0;            // pixels; the cell height
  int ascent = 0;            // baseline row, counted from the top
  int advance = 0;           // horizontal pen advance of the whole line in pixels
  std::vector<std::uint8_t> coverage;  // width * height bytes, row by row
};

// Metrics of the embedded font for a cell of cellHeight pixels.
FontMetrics fontMetrics(int cellHeight);

// Renders one line of UTF-8 text in the embedded font with its cell's top-left at (0, 0).
// Line breaks are not interpreted. Returns an empty bitmap (width 0) for an empty text, a
// non-positive size, or when the font cannot be loaded (with the reason in *error, if given).
TextBitmap renderTextLine(const char* utf8, int cellHeight, std::string* error = nullptr);

// Pen advance of a line in pixels, without rendering it.
int textAdvance(const char* utf8, int cellHeight);

}  // namespace platform

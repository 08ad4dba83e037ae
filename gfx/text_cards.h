// The text cards of the show (title, credits, greetings, the end): each card's text, and its
// picture as white letters on black in a 2048 x 2048 image, laid out the way the window system's
// centred multi-line text drawing lays it out. The blob pass then turns the letters into dots.
#pragma once

#include <cstdint>
#include <vector>

#include "gfx/texture_indices.h"
#include "platform/text/text.h"

// The card font's character cell and where the first cell sits, in pixels.
constexpr int kCardCellHeight = 400;
constexpr int kCardTop = 204;

// The text of a card index ("\n" breaks a line), or null for an index that is no card.
const char* cardText(int index);

// A card's lines, rendered and placed: each line centred across the 2048 columns by its pen
// advance, the first line's cell at row kCardTop, each further line one line height (the cell
// plus the font's external leading) lower; a text that begins with a line break starts one line
// lower. Lines wider than the image are cut off at both sides.
class CardLayout {
 public:
  explicit CardLayout(const char* text);

  // The grey level (0 to 255) of the picture at a texel: 255 on letters, 0 around them, between
  // on their anti-aliased edges.
  unsigned levelAt(int row, int column) const;
  // Writes the whole picture: blue, green and red from the lowest byte up, 0 in the highest.
  void draw(std::uint32_t* image) const;

 private:
  struct Line {
    int left = 0;  // column of the line's pen start
    int top = 0;   // row of the line's cell top
    platform::TextBitmap bitmap;
  };
  std::vector<Line> lines_;
};

// Sets every texel of the image to 0 and draws the text into it (see CardLayout).
void drawCardText(std::uint32_t* image, const char* text);

// The text cards of the show (title, credits, greetings, the end): each card's text, and its
// drawing as white letters on black into a 2048 x 2048 image, the way the window system's text
// drawing leaves a picture. The blob pass then turns the letters into glowing dots.
#pragma once

#include <cstdint>

// Texture indices of the cards.
constexpr int kFirstCardIndex = 5;
constexpr int kLastCardIndex = 17;

// The card font's character cell and where the first cell sits, in pixels.
constexpr int kCardCellHeight = 400;
constexpr int kCardTop = 204;

// The text of a card index ("\n" breaks a line), or null for an index that is no card.
const char* cardText(int index);

// Sets every texel of the image to 0, then draws the text into it: each line centred across the
// 2048 columns, the first line's cell at row kCardTop, each further line one line height (the
// cell plus the font's external leading) lower; a text that begins with a line break starts one
// line lower. Texels hold blue, green and red from the lowest byte up and 0 in the highest:
// white (0x00FFFFFF) on the letters, black around them, grey on their anti-aliased edges. Lines
// wider than the image are cut off at both sides.
void drawCardText(std::uint32_t* image, const char* text);

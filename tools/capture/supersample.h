// Anti-aliased capture: the show is drawn at `grid` times the picture's width and height, so each
// output pixel gets grid x grid samples on a regular sub-pixel grid, and the large picture is
// brought down to the asked size by averaging each pixel's samples. The average is taken in
// linear light (the picture's values are sRGB-encoded): averaging the encoded values would make
// every edge between a light and a dark area darker than the eye sees the blend.
#pragma once

#include <cstdint>
#include <vector>

// Samples per pixel are a square grid: 1, 4, 9, ... up to kMaxSampleGrid squared.
constexpr int kMaxSampleGrid = 8;

// The side of the square grid for a sample count: 2 for 4; 0 when the count is no square of 1 to
// kMaxSampleGrid.
int sampleGridFor(int samples);

// large: (width * grid) x (height * grid) RGBA pixels, rows top to bottom. Writes width x height
// RGBA pixels to *out, each the linear-light mean of its grid x grid block (alpha as plain mean).
// grid 1 copies the picture unchanged.
void downsampleGrid(const std::uint8_t* large, int width, int height, int grid,
                    std::vector<std::uint8_t>* out);

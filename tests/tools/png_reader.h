// Test support: a small PNG decoder written apart from the encoder under test, for 8-bit RGB
// and RGBA files with any of the five row filters. It checks every chunk's CRC.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct DecodedPng {
  std::uint32_t width = 0, height = 0;
  int colourType = -1;               // 2 RGB, 6 RGBA
  std::vector<std::uint8_t> pixels;  // channels per pixel as stored, rows top to bottom
  std::string fault;                 // empty when the file is sound
};

DecodedPng decodePng(const std::string& path);

// PNG files of 8-bit pictures, written whole or not at all: the data goes to a temporary file
// beside the target, which is renamed over the target only once it is complete.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>

enum class PngChannels {
  Rgb = 3,  // the colour of an RGBA source; its alpha is dropped
  Rgba = 4,
};

// rgba: width x height pixels of 4 bytes (red, green, blue, alpha), rows top to bottom. Returns
// "" on success, otherwise what went wrong.
std::string writePng(const std::string& path, std::uint32_t width, std::uint32_t height,
                     const std::uint8_t* rgba, PngChannels channels);

// A stretch of bytes to write.
struct FilePiece {
  const void* data;
  std::size_t size;
};

// Writes the pieces one after another to path through a temporary file and a rename; "" or
// what went wrong.
std::string writeFileWhole(const std::string& path, std::initializer_list<FilePiece> pieces);

// Test support: the PNG decoder (signature, chunks with their CRCs, IHDR, IDAT inflated with
// zlib, the row filters undone).
#include "tests/tools/png_reader.h"

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace {

// Reads four bytes as a big-endian unsigned number, the byte order PNG uses for lengths, sizes and
// CRCs. For example, 00 00 01 02 gives 258.
std::uint32_t bigEndian32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

// Returns whichever of left (a), up (b) or upper-left (c) is closest to a + b - c, with ties going
// to a first, then b. For example, a=10, b=20, c=15 gives p=15, pa=5, pb=5 and pc=0, so c is
// returned.
std::uint8_t paeth(int a, int b, int c) {
  const int p = a + b - c;
  const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  if (pa <= pb && pa <= pc) return static_cast<std::uint8_t>(a);
  return static_cast<std::uint8_t>(pb <= pc ? b : c);
}

}  // namespace

DecodedPng decodePng(const std::string& path) {
  DecodedPng png;
  std::ifstream in(path, std::ios::binary);
  const std::vector<std::uint8_t> file((std::istreambuf_iterator<char>(in)),
                                       std::istreambuf_iterator<char>());
  constexpr std::uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (file.size() < 8 || !std::equal(std::begin(kSignature), std::end(kSignature), file.begin())) {
    png.fault = "no PNG signature";
    return png;
  }
  std::vector<std::uint8_t> idat;
  bool ended = false;
  // A chunk is a 4-byte length, a 4-byte type, its data and a 4-byte CRC, hence the 12 bytes. The
  // loop stops at IEND, so anything after it is never read.
  for (std::size_t at = 8; at + 12 <= file.size() && !ended;) {
    const std::uint32_t length = bigEndian32(&file[at]);
    const std::string type(file.begin() + at + 4, file.begin() + at + 8);
    if (at + 12 + length > file.size()) {
      png.fault = "chunk " + type + " runs past the end";
      return png;
    }
    const std::uint8_t* data = &file[at + 8];
    // The CRC covers the type bytes and the data but not the length field.
    const uLong crc = crc32(crc32(0, Z_NULL, 0), &file[at + 4], length + 4);
    if (crc != bigEndian32(data + length)) {
      png.fault = "bad CRC in " + type;
      return png;
    }
    if (type == "IHDR") {
      png.width = bigEndian32(data);
      png.height = bigEndian32(data + 4);
      // Bit depth must be 8, and compression, filter and interlace must all be 0. Width and height
      // are taken as they are.
      if (data[8] != 8 || data[10] != 0 || data[11] != 0 || data[12] != 0) {
        png.fault = "unexpected IHDR fields";
        return png;
      }
      png.colourType = data[9];
    } else if (type == "IDAT") {
      idat.insert(idat.end(), data, data + length);
    } else if (type == "IEND") {
      ended = true;
    }
    at += 12 + length;
  }
  if (!ended) {
    png.fault = "no IEND";
    return png;
  }
  const int channels = png.colourType == 6 ? 4 : png.colourType == 2 ? 3 : 0;
  if (channels == 0) {
    png.fault = "unexpected colour type";
    return png;
  }
  const std::size_t stride = std::size_t{png.width} * channels;
  // Each inflated row is one filter byte followed by stride bytes. For example, width 5 in RGB
  // gives a stride of 15 and rows of 16 bytes.
  std::vector<std::uint8_t> raw((stride + 1) * png.height);
  uLongf rawSize = static_cast<uLongf>(raw.size());
  // The data must inflate to exactly this size. Output that comes up short fails as well.
  if (uncompress(raw.data(), &rawSize, idat.data(), static_cast<uLong>(idat.size())) != Z_OK ||
      rawSize != raw.size()) {
    png.fault = "the image data does not inflate to the picture's size";
    return png;
  }
  png.pixels.assign(stride * png.height, 0);
  for (std::uint32_t y = 0; y < png.height; ++y) {
    const std::uint8_t filter = raw[y * (stride + 1)];
    const std::uint8_t* line = &raw[y * (stride + 1) + 1];
    std::uint8_t* out = &png.pixels[y * stride];
    // Prediction reads bytes that are already unfiltered, so rows must be done top to bottom.
    // Neighbours above row 0 or left of the first pixel count as 0.
    const std::uint8_t* up = y > 0 ? out - stride : nullptr;
    for (std::size_t i = 0; i < stride; ++i) {
      const int a = i >= static_cast<std::size_t>(channels) ? out[i - channels] : 0;
      const int b = up != nullptr ? up[i] : 0;
      const int c = up != nullptr && i >= static_cast<std::size_t>(channels) ? up[i - channels] : 0;
      int predictor = 0;
      switch (filter) {
        case 0:
          predictor = 0;
          break;
        case 1:
          predictor = a;
          break;
        case 2:
          predictor = b;
          break;
        case 3:
          // Integer division floors the average, so a=3 and b=4 give 3.
          predictor = (a + b) / 2;
          break;
        case 4:
          predictor = paeth(a, b, c);
          break;
        default:
          png.fault = "bad filter type";
          return png;
      }
      // The cast wraps the sum modulo 256, which undoes the filter's subtraction.
      out[i] = static_cast<std::uint8_t>(line[i] + predictor);
    }
  }
  return png;
}

// PNG decoding with zlib: the chunks are walked with their CRCs checked, the IDAT data inflated
// and each row's filter undone.
#include "tools/capture/png_decoder.h"

#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {

constexpr std::uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// 29 bytes: signature, IHDR length and type, and its 13 data bytes; the IHDR CRC lies beyond, so
// readPngSize does not check it.
constexpr std::size_t kHeaderEnd = 8 + 8 + 13;  // signature, IHDR length and type, IHDR data
// Larger than any picture the capture writes; a header claiming more is refused before memory
// is set aside for it.
constexpr std::uint32_t kLargestSide = 65536;

// Most significant byte first, as PNG stores its integers.
std::uint32_t bigEndian32(const std::uint8_t* bytes) {
  return std::uint32_t{bytes[0]} << 24 | std::uint32_t{bytes[1]} << 16 |
         std::uint32_t{bytes[2]} << 8 | bytes[3];
}

struct Header {
  std::uint32_t width = 0, height = 0;
  int channels = 0;
};

// The signature and IHDR at the start of bytes[0, size). "" or the fault.
std::string readHeader(const std::uint8_t* bytes, std::size_t size, Header* header) {
  // The IHDR length field sits at bytes 8-11 and must be 13; its type follows at 12-15.
  if (size < kHeaderEnd || std::memcmp(bytes, kSignature, sizeof kSignature) != 0 ||
      std::memcmp(bytes + 12, "IHDR", 4) != 0 || bigEndian32(bytes + 8) != 13) {
    return "not a PNG file";
  }
  // Width at 16 and height at 20; depth, colour type and interlace at 24, 25 and 28 (the
  // compression and filter method bytes are not checked).
  header->width = bigEndian32(bytes + 16);
  header->height = bigEndian32(bytes + 20);
  const std::uint8_t depth = bytes[24], colour = bytes[25], interlace = bytes[28];
  // Colour type 2 is RGB, 6 is RGBA; every other type gets 0 channels and is refused below.
  header->channels = colour == 2 ? 3 : colour == 6 ? 4 : 0;
  if (depth != 8 || header->channels == 0 || interlace != 0 || header->width == 0 ||
      header->height == 0 || header->width > kLargestSide || header->height > kLargestSide) {
    return "a PNG of a kind the capture does not write (8-bit RGB or RGBA, not interlaced, "
           "sides up to 65536)";
  }
  return "";
}

// Picks whichever neighbour is nearest to left + up - upLeft, ties going to left, then up: left
// 10, up 20, upLeft 15 gives p 15, distances 5, 5, 0, so upLeft.
int paeth(int left, int up, int upLeft) {
  const int p = left + up - upLeft;
  const int pa = std::abs(p - left), pb = std::abs(p - up), pc = std::abs(p - upLeft);
  if (pa <= pb && pa <= pc) return left;
  return pb <= pc ? up : upLeft;
}

// Undoes the row filters of `rows` in place; false on an unknown filter.
bool unfilter(std::vector<std::uint8_t>* rows, const Header& header) {
  // Bytes of one row without its filter byte; at 8 bits a pixel's byte count equals its channels.
  const std::size_t stride = static_cast<std::size_t>(header.width) * header.channels;
  const int bpp = header.channels;
  // The row above the first row counts as all zeros.
  std::vector<std::uint8_t> zeros(stride, 0);
  const std::uint8_t* previous = zeros.data();
  for (std::uint32_t y = 0; y < header.height; ++y) {
    // Each stored row is its filter byte followed by `stride` bytes.
    std::uint8_t* line = rows->data() + y * (stride + 1);
    const std::uint8_t filter = line[0];
    std::uint8_t* row = line + 1;
    for (std::size_t i = 0; i < stride; ++i) {
      // Left and up-left read bytes already unfiltered, which is why each row is walked left to
      // right and rows top to bottom.
      const int left = i >= static_cast<std::size_t>(bpp) ? row[i - bpp] : 0;
      const int up = previous[i];
      const int upLeft = i >= static_cast<std::size_t>(bpp) ? previous[i - bpp] : 0;
      int predicted = 0;
      switch (filter) {
        case 0: break;
        case 1: predicted = left; break;
        case 2: predicted = up; break;
        // The average is rounded down, as the filter defines it.
        case 3: predicted = (left + up) / 2; break;
        case 4: predicted = paeth(left, up, upLeft); break;
        default: return false;
      }
      // The sum wraps modulo 256, undoing the encoder's wrapping subtraction.
      row[i] = static_cast<std::uint8_t>(row[i] + predicted);
    }
    // The next row predicts from this row as now unfiltered, inside `rows` itself.
    previous = row;
  }
  return true;
}

std::string faultOf(const std::string& path, const std::string& fault) {
  return "cannot read the picture " + path + ": " + fault;
}

}  // namespace

std::string readPngSize(const std::string& path, std::uint32_t* width, std::uint32_t* height) {
  std::uint8_t bytes[kHeaderEnd];
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return faultOf(path, "cannot open it");
  // A file shorter than 29 bytes gives a smaller `read`, which readHeader refuses.
  const std::size_t read = std::fread(bytes, 1, sizeof bytes, file);
  std::fclose(file);
  Header header;
  if (std::string fault = readHeader(bytes, read, &header); !fault.empty()) {
    return faultOf(path, fault);
  }
  *width = header.width;
  *height = header.height;
  return "";
}

std::string readPng(const std::string& path, std::uint32_t* width, std::uint32_t* height,
                    std::vector<std::uint8_t>* rgba) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return faultOf(path, "cannot open it");
  const std::vector<std::uint8_t> file((std::istreambuf_iterator<char>(in)),
                                       std::istreambuf_iterator<char>());
  Header header;
  if (std::string fault = readHeader(file.data(), file.size(), &header); !fault.empty()) {
    return faultOf(path, fault);
  }
  std::vector<std::uint8_t> compressed;
  bool ended = false;
  // Every chunk's CRC is checked, known or not, and the walk stops just after IEND; bytes beyond
  // it are ignored.
  for (std::size_t at = 8; !ended;) {
    // `at` never passes the file's end, since each step adds only a length already checked against
    // what remains, so this subtraction cannot wrap.
    if (file.size() - at < 12) return faultOf(path, "the file ends inside a chunk");
    const std::uint32_t length = bigEndian32(&file[at]);
    if (length > file.size() - at - 12) return faultOf(path, "the file ends inside a chunk");
    const std::uint8_t* type = &file[at + 4];
    uLong crc = crc32(0L, Z_NULL, 0);
    // The CRC covers the type and data, 4 + length bytes, and is stored right after them.
    crc = crc32(crc, type, 4 + length);
    if (crc != bigEndian32(type + 4 + length)) return faultOf(path, "a chunk's CRC is wrong");
    if (std::memcmp(type, "IDAT", 4) == 0) {
      // The IDAT chunks' data, joined in order, form the one zlib stream.
      compressed.insert(compressed.end(), type + 4, type + 4 + length);
    }
    ended = std::memcmp(type, "IEND", 4) == 0;
    at += 12 + length;
  }
  const std::size_t stride = static_cast<std::size_t>(header.width) * header.channels;
  // The exact size the rows inflate to; a stream that is longer fails in uncompress, one that is
  // shorter fails the size check.
  std::vector<std::uint8_t> rows((stride + 1) * header.height);
  uLongf inflated = static_cast<uLongf>(rows.size());
  if (uncompress(rows.data(), &inflated, compressed.data(), static_cast<uLong>(compressed.size())) !=
          Z_OK ||
      inflated != rows.size()) {
    return faultOf(path, "its pixel data is damaged or of the wrong size");
  }
  if (!unfilter(&rows, header)) return faultOf(path, "a row has an unknown filter");
  // Output is always 4 bytes a pixel; an RGB file gets alpha 255.
  rgba->resize(static_cast<std::size_t>(header.width) * header.height * 4);
  for (std::uint32_t y = 0; y < header.height; ++y) {
    const std::uint8_t* row = rows.data() + y * (stride + 1) + 1;
    std::uint8_t* out = rgba->data() + static_cast<std::size_t>(y) * header.width * 4;
    for (std::uint32_t x = 0; x < header.width; ++x) {
      out[4 * x] = row[x * header.channels];
      out[4 * x + 1] = row[x * header.channels + 1];
      out[4 * x + 2] = row[x * header.channels + 2];
      out[4 * x + 3] = header.channels == 4 ? row[x * 4 + 3] : 255;
    }
  }
  *width = header.width;
  *height = header.height;
  return "";
}

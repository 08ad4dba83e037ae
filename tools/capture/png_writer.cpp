// PNG encoding with zlib: one IHDR, one IDAT holding every row with the Sub filter (each byte
// minus the same channel of the pixel to its left, which suits smooth rendered pictures), IEND.
#include "tools/capture/png_writer.h"

#include <zlib.h>

#include <cstdio>
#include <string_view>
#include <vector>

#include "platform/os/file_replace.h"

namespace {

constexpr std::uint8_t kPngSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr std::uint8_t kBitDepth = 8;
constexpr std::uint8_t kColourTypeRgb = 2;
constexpr std::uint8_t kColourTypeRgba = 6;
constexpr std::uint8_t kFilterSub = 1;

// PNG integers are big-endian.
void appendBigEndian32(std::vector<std::uint8_t>* out, std::uint32_t value) {
  out->push_back(static_cast<std::uint8_t>(value >> 24));
  out->push_back(static_cast<std::uint8_t>(value >> 16));
  out->push_back(static_cast<std::uint8_t>(value >> 8));
  out->push_back(static_cast<std::uint8_t>(value));
}

// Length, type, data, and the CRC of type and data.
void appendChunk(std::vector<std::uint8_t>* out, std::string_view type, const std::uint8_t* data,
                 std::size_t size) {
  // The length counts the data alone, not type or CRC.
  appendBigEndian32(out, static_cast<std::uint32_t>(size));
  const std::size_t typeAt = out->size();
  out->insert(out->end(), type.begin(), type.end());
  out->insert(out->end(), data, data + size);
  uLong crc = crc32(0L, Z_NULL, 0);
  // The CRC runs from the type to the end of the data just appended.
  crc = crc32(crc, out->data() + typeAt, static_cast<uInt>(out->size() - typeAt));
  appendBigEndian32(out, static_cast<std::uint32_t>(crc));
}

// The filtered scanlines: one filter byte, then the row's bytes minus their left neighbours.
std::vector<std::uint8_t> filteredRows(std::uint32_t width, std::uint32_t height,
                                       const std::uint8_t* rgba, int channels) {
  // The source always has 4 bytes a pixel, but only `channels` of them go out, so RGB output drops
  // alpha.
  const std::size_t rowBytes = static_cast<std::size_t>(width) * channels;
  std::vector<std::uint8_t> rows((rowBytes + 1) * height);
  std::uint8_t* out = rows.data();
  for (std::uint32_t y = 0; y < height; ++y) {
    *out++ = kFilterSub;
    const std::uint8_t* source = rgba + static_cast<std::size_t>(y) * width * 4;
    // The pixel left of each row's first one counts as zero, as the Sub filter requires.
    std::uint8_t left[4] = {0, 0, 0, 0};
    for (std::uint32_t x = 0; x < width; ++x) {
      for (int c = 0; c < channels; ++c) {
        const std::uint8_t value = source[x * 4 + c];
        *out++ = static_cast<std::uint8_t>(value - left[c]);
        left[c] = value;
      }
    }
  }
  return rows;
}

}  // namespace

// Returns the error at the first failing step, without reaching commit.
std::string writeFileWhole(const std::string& path, std::initializer_list<FilePiece> pieces) {
  platform::ReplacingFile file;
  if (!file.open(path)) return file.error();
  for (const FilePiece& piece : pieces) {
    if (!file.write(piece.data, piece.size)) return file.error();
  }
  return file.commit() ? "" : file.error();
}

std::string writePng(const std::string& path, std::uint32_t width, std::uint32_t height,
                     const std::uint8_t* rgba, PngChannels channels) {
  const int channelCount = static_cast<int>(channels);
  const std::vector<std::uint8_t> rows = filteredRows(width, height, rgba, channelCount);

  // compressBound is the worst-case size, so compress2 cannot run out of room; it then sets
  // compressedSize to the real length.
  uLongf compressedSize = compressBound(static_cast<uLong>(rows.size()));
  std::vector<std::uint8_t> compressed(compressedSize);
  if (compress2(compressed.data(), &compressedSize, rows.data(), static_cast<uLong>(rows.size()),
                Z_DEFAULT_COMPRESSION) != Z_OK) {
    return "cannot compress the picture for " + path;
  }

  std::vector<std::uint8_t> png(std::begin(kPngSignature), std::end(kPngSignature));
  std::vector<std::uint8_t> header;
  appendBigEndian32(&header, width);
  appendBigEndian32(&header, height);
  header.push_back(kBitDepth);
  // The colour type must agree with the channel count filteredRows used.
  header.push_back(channels == PngChannels::Rgba ? kColourTypeRgba : kColourTypeRgb);
  header.push_back(0);  // deflate
  header.push_back(0);  // adaptive filtering
  header.push_back(0);  // not interlaced
  appendChunk(&png, "IHDR", header.data(), header.size());
  // compressedSize, not the buffer's size, since the buffer was sized for the worst case.
  appendChunk(&png, "IDAT", compressed.data(), compressedSize);
  appendChunk(&png, "IEND", nullptr, 0);
  return writeFileWhole(path, {{png.data(), png.size()}});
}

// Walks the top level of the container without decoding anything: a few reads per file.
#include "tools/capture/video_check.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>


namespace {

// The deleter lets the File handle close the stream on every return path of checkFinishedVideo.
struct CloseFile {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, CloseFile>;

// Seeks to an absolute offset and reads exactly size bytes; a failed seek or a short read, such as
// one at the end of the file, gives false.
bool readAt(std::FILE* file, std::uint64_t position, void* data, std::size_t size) {
  // Videos beyond 2 GiB: a long offset is 64 bits on every system we build for but Windows.
#if defined(_WIN32)
  if (_fseeki64(file, static_cast<long long>(position), SEEK_SET) != 0) return false;
#else
  if (fseeko(file, static_cast<off_t>(position), SEEK_SET) != 0) return false;
#endif
  return std::fread(data, 1, size, file) == size;
}

// Folds the bytes in with the most significant first: 00 00 01 00 with count 4 gives 256.
std::uint64_t bigEndian(const std::uint8_t* bytes, int count) {
  std::uint64_t value = 0;
  for (int i = 0; i < count; ++i) value = value << 8 | bytes[i];
  return value;
}

// Steps from box to box by each box's size. Because a box may not reach past fileSize, the walk
// ends only when the boxes cover the file exactly.
std::string checkMp4(std::FILE* file, std::uint64_t fileSize) {
  bool fileType = false, index = false, mediaData = false;
  for (std::uint64_t at = 0; at < fileSize;) {
    std::uint8_t header[16];
    if (at + 8 > fileSize || !readAt(file, at, header, 8)) return "the file ends inside a box";
    std::uint64_t boxSize = bigEndian(header, 4);
    std::uint64_t headerSize = 8;
    // A size of 1 means that a 64-bit size follows the type, so the header grows to 16 bytes.
    if (boxSize == 1) {
      if (at + 16 > fileSize || !readAt(file, at + 8, header + 8, 8)) {
        return "the file ends inside a box";
      }
      boxSize = bigEndian(header + 8, 8);
      headerSize = 16;
    } else if (boxSize == 0) {
      // A size of 0 means the box runs to the end of the file.
      boxSize = fileSize - at;  // the last box, to the end of the file
    }
    // Requiring at least the header's length also means every step moves on by 8 bytes or more, so
    // a stored size of 0 in the 64-bit field cannot stall the loop.
    if (boxSize < headerSize || boxSize > fileSize - at) return "the file ends inside a box";
    const char* type = reinterpret_cast<const char*>(header + 4);
    // Only the first box counts as the file type.
    if (at == 0) fileType = std::memcmp(type, "ftyp", 4) == 0;
    if (std::memcmp(type, "moov", 4) == 0) index = true;
    // An mdat box that holds only its header counts as no media.
    if (std::memcmp(type, "mdat", 4) == 0 && boxSize > headerSize) mediaData = true;
    at += boxSize;
  }
  if (!fileType) return "it does not start as an MP4 file";
  if (!index) return "its index (moov box) is missing";
  if (!mediaData) return "it holds no media data";
  return "";
}

// An EBML variable-length number at `at`: its length in bytes (0 when invalid) and value.
// Identifiers keep their marker bit; sizes drop it, and all ones means "unknown".
struct Number {
  int length = 0;
  std::uint64_t value = 0;
  bool unknown = false;
};

// The length is the position of the first set bit in the first byte: 0x42 (0100 0010) gives 2. A
// zero first byte is refused, which also keeps the loop below within 8 steps.
Number readNumber(std::FILE* file, std::uint64_t at, std::uint64_t fileSize, bool identifier) {
  Number number;
  std::uint8_t bytes[8];
  if (at >= fileSize || !readAt(file, at, bytes, 1) || bytes[0] == 0) return number;
  int length = 1;
  while (!(bytes[0] & (0x80 >> (length - 1)))) ++length;
  // Identifiers longer than 4 bytes are refused.
  if ((identifier && length > 4) || at + length > fileSize) return number;
  if (length > 1 && !readAt(file, at + 1, bytes + 1, static_cast<std::size_t>(length - 1))) {
    return number;
  }
  number.length = length;
  number.value = bigEndian(bytes, length);
  if (!identifier) {
    // Seven value bits are kept per byte: a length of 2 gives the mask 0x3FFF, which drops the
    // marker bit 0x4000.
    const std::uint64_t mask = (std::uint64_t{1} << (7 * length)) - 1;
    number.value &= mask;
    number.unknown = number.value == mask;
  }
  return number;
}

constexpr std::uint64_t kEbmlHeader = 0x1A45DFA3;
constexpr std::uint64_t kSegment = 0x18538067;
constexpr std::uint64_t kCluster = 0x1F43B675;

// One element's header at `at`: identifier, size, where its data starts. False when broken.
bool readElement(std::FILE* file, std::uint64_t at, std::uint64_t fileSize, std::uint64_t* id,
                 Number* size, std::uint64_t* dataAt) {
  const Number identifier = readNumber(file, at, fileSize, true);
  if (identifier.length == 0) return false;
  *size = readNumber(file, at + identifier.length, fileSize, false);
  if (size->length == 0) return false;
  *id = identifier.value;
  *dataAt = at + identifier.length + size->length;
  return true;
}

std::string checkMatroska(std::FILE* file, std::uint64_t fileSize) {
  std::uint64_t id = 0, dataAt = 0;
  Number size;
  // The EBML header must be the first element and have a known size, since the segment is looked
  // for right after it.
  if (!readElement(file, 0, fileSize, &id, &size, &dataAt) || id != kEbmlHeader || size.unknown) {
    return "it does not start as a Matroska file";
  }
  const std::uint64_t segmentAt = dataAt + size.value;
  if (!readElement(file, segmentAt, fileSize, &id, &size, &dataAt) || id != kSegment) {
    return "its segment is missing";
  }
  // The muxer fills in the segment's size last, when everything else is written.
  if (size.unknown) return "its segment was never closed";
  if (dataAt + size.value != fileSize) return "its segment does not end where the file ends";
  bool cluster = false;
  // Only the segment's direct children are walked, each skipped by its size. Because readNumber
  // keeps every header inside the file, dataAt never passes fileSize and the subtraction cannot
  // wrap.
  for (std::uint64_t at = dataAt; at < fileSize;) {
    if (!readElement(file, at, fileSize, &id, &size, &dataAt) || size.unknown ||
        size.value > fileSize - dataAt) {
      return "the file ends inside an element";
    }
    if (id == kCluster) cluster = true;
    at = dataAt + size.value;
  }
  if (!cluster) return "it holds no pictures or sound (no cluster)";
  return "";
}

}  // namespace

// The file's size comes first, then opening it, so an unreadable file is reported before an empty
// one. Only a file that passes both checks is parsed.
std::string checkFinishedVideo(const std::string& path, VideoContainer container) {
  std::error_code error;
  const std::uint64_t size = std::filesystem::file_size(path, error);
  if (error) return error.message();
  const File file(std::fopen(path.c_str(), "rb"));
  if (file == nullptr) return "it cannot be read back";
  if (size == 0) return "it is empty";
  return container == VideoContainer::Mp4 ? checkMp4(file.get(), size)
                                          : checkMatroska(file.get(), size);
}

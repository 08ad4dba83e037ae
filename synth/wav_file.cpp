// The WAV writer and reader: little-endian chunks written byte by byte, so the files are the
// same on any host.
#include "synth/wav_file.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace synth {
namespace {

// Used only on big-endian hosts, where write() converts samples through a stack buffer of this
// size, 16,384 floats per piece.
constexpr std::size_t kChunkBytes = 64 * 1024;   // samples are converted in pieces this size

// Writes the low byte first and advances p. Bits above the low 16 are dropped, so put32 can pass
// each half without masking the high one.
void put16(unsigned char*& p, std::uint32_t value) {
  *p++ = static_cast<unsigned char>(value);
  *p++ = static_cast<unsigned char>(value >> 8);
}

// Little-endian on any host: 0x12345678 becomes the bytes 78 56 34 12.
void put32(unsigned char*& p, std::uint32_t value) {
  put16(p, value & 0xFFFF);
  put16(p, value >> 16);
}

void putTag(unsigned char*& p, const char* tag) {
  std::memcpy(p, tag, 4);
  p += 4;
}

// Reassembles little-endian bytes whatever the host order. get32 is the inverse of put32.
std::uint32_t get16(const unsigned char* p) { return p[0] | (p[1] << 8); }
std::uint32_t get32(const unsigned char* p) { return get16(p) | (get16(p + 2) << 16); }

}  // namespace

// Appends the path to the message and abandons the file, then returns false so callers can return
// fail(...) directly.
bool WavWriter::fail(const std::string& what) {
  error_ = what + " " + path_;
  file_.abandon();
  return false;
}

// The file's own error, which names the file and the reason.
bool WavWriter::failed() {
  // Unlike fail(), this keeps the file as it is and only copies its error.
  error_ = file_.error();
  return false;
}

bool WavWriter::open(const std::string& path, int channels, int sampleRate,
                     std::uint64_t expectedFrames) {
  path_ = path;
  channels_ = channels;
  sampleRate_ = sampleRate;
  frames_ = 0;
  error_.clear();
  if (!file_.open(path)) return failed();
  // The header is written at once for the expected length, so samples follow it directly. close()
  // rewrites it only if the real frame count differs.
  return writeHeader(expectedFrames);
}

bool WavWriter::writeHeader(std::uint64_t frames) {
  const std::uint32_t blockAlign = static_cast<std::uint32_t>(channels_) * 4;
  const std::uint64_t dataBytes = frames * blockAlign;
  // The RIFF size field counts every byte after its first 8 and must fit 32 bits. Past that limit
  // no valid header exists.
  if (dataBytes + kWavHeaderBytes - 8 > 0xFFFFFFFFu) return fail("too long for a WAV file:");
  unsigned char header[kWavHeaderBytes];
  unsigned char* p = header;
  putTag(p, "RIFF");
  put32(p, static_cast<std::uint32_t>(kWavHeaderBytes - 8 + dataBytes));
  putTag(p, "WAVE");
  putTag(p, "fmt ");
  // 18 rather than 16, because the format includes the two-byte extra-size field written below as
  // 0.
  put32(p, 18);
  put16(p, kWavFormatFloat);
  put16(p, static_cast<std::uint32_t>(channels_));
  put32(p, static_cast<std::uint32_t>(sampleRate_));
  // Byte rate: 44,100 samples per second × 8 bytes for stereo floats = 352,800.
  put32(p, static_cast<std::uint32_t>(sampleRate_) * blockAlign);
  put16(p, blockAlign);
  put16(p, 32);
  put16(p, 0);   // no extra format bytes
  putTag(p, "fact");
  put32(p, 4);
  put32(p, static_cast<std::uint32_t>(frames));
  putTag(p, "data");
  put32(p, static_cast<std::uint32_t>(dataBytes));
  // Written at offset 0 so that close() can overwrite the same bytes in place. headerFrames_
  // remembers the count the header now states.
  if (!file_.writeAt(0, header, sizeof header)) return failed();
  headerFrames_ = frames;
  return true;
}

bool WavWriter::write(const float* samples, std::size_t frameCount) {
  if (!file_.isOpen()) return false;
  const std::size_t total = frameCount * static_cast<std::size_t>(channels_);
  // Checked before writing, so the data never outgrows what a 32-bit header can describe.
  if (frames_ + frameCount > (0xFFFFFFFFu - kWavHeaderBytes) / (4u * channels_)) {
    return fail("too long for a WAV file:");
  }
  // On little-endian hosts the floats are already in file order. Otherwise each float's bits are
  // laid out byte by byte, one piece at a time.
  if constexpr (std::endian::native == std::endian::little) {
    if (!file_.write(samples, total * sizeof(float))) return failed();
  } else {
    unsigned char bytes[kChunkBytes];
    for (std::size_t done = 0; done < total;) {
      const std::size_t count = std::min(total - done, kChunkBytes / 4);
      unsigned char* p = bytes;
      for (std::size_t i = 0; i < count; ++i) put32(p, std::bit_cast<std::uint32_t>(samples[done + i]));
      if (!file_.write(bytes, count * 4)) return failed();
      done += count;
    }
  }
  frames_ += frameCount;
  return true;
}

bool WavWriter::close() {
  // A writer that is not open reports success only if no error was recorded.
  if (!file_.isOpen()) return error_.empty();
  if (frames_ != headerFrames_ && !writeHeader(frames_)) return false;
  if (!file_.commit()) return failed();
  return true;
}

bool readWavFile(const std::string& path, WavInfo& info, std::vector<float>* samples,
                 std::string* error) {
  // Both samples and error may be null. With null samples only the header fields are read.
  const auto fail = [&](const std::string& what) {
    if (error != nullptr) *error = what;
    return false;
  };
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return fail("cannot open " + path);
  std::fseek(file, 0, SEEK_END);
  info = {};
  // The file size is taken by seeking to the end before parsing.
  info.fileBytes = static_cast<std::uint64_t>(std::ftell(file));
  std::fseek(file, 0, SEEK_SET);

  unsigned char riff[12];
  if (std::fread(riff, 1, 12, file) != 12 || std::memcmp(riff, "RIFF", 4) != 0 ||
      std::memcmp(riff + 8, "WAVE", 4) != 0) {
    std::fclose(file);
    return fail(path + " is no WAV file");
  }
  bool haveFormat = false;
  for (;;) {
    unsigned char chunk[8];
    if (std::fread(chunk, 1, 8, file) != 8) {
      std::fclose(file);
      return fail(path + " has no data chunk");
    }
    const std::uint32_t size = get32(chunk + 4);
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      unsigned char format[16];
      // A format chunk under 16 bytes leaves the loop and reports a short format chunk. The byte
      // rate and block align are not read.
      if (size < 16 || std::fread(format, 1, 16, file) != 16) break;
      info.formatTag = static_cast<std::uint16_t>(get16(format));
      info.channels = static_cast<std::uint16_t>(get16(format + 2));
      info.sampleRate = get32(format + 4);
      info.bitsPerSample = static_cast<std::uint16_t>(get16(format + 14));
      haveFormat = true;
      // Skips the rest of the chunk plus its pad byte, since chunks keep even sizes. Size 17 skips
      // 1 + 1.
      std::fseek(file, static_cast<long>(size - 16 + (size & 1)), SEEK_CUR);
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      if (!haveFormat || info.formatTag != kWavFormatFloat || info.bitsPerSample != 32 ||
          info.channels == 0) {
        std::fclose(file);
        return fail(path + " holds no 32-bit float samples");
      }
      // Bytes that do not fill a whole frame are ignored. For example, 352,803 bytes of stereo
      // data give 44,100 frames.
      info.frames = size / (4u * info.channels);
      if (samples != nullptr) {
        samples->resize(static_cast<std::size_t>(info.frames) * info.channels);
        const std::size_t read = std::fread(samples->data(), 4, samples->size(), file);
        if (read != samples->size()) {
          std::fclose(file);
          return fail(path + " ends inside its data");
        }
        if constexpr (std::endian::native != std::endian::little) {
          for (float& sample : *samples) {
            unsigned char bytes[4];
            std::memcpy(bytes, &sample, 4);
            sample = std::bit_cast<float>(get32(bytes));
          }
        }
      }
      std::fclose(file);
      return true;
    } else {
      // Chunks other than format and data, such as fact, are skipped with their padding.
      std::fseek(file, static_cast<long>(size + (size & 1)), SEEK_CUR);
    }
  }
  std::fclose(file);
  return fail(path + " has a short format chunk");
}

}  // namespace synth

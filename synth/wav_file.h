// WAV files of 32-bit float samples (format tag 3, IEEE float), written piece by piece so a long
// render never needs a second copy in memory, and read back whole for checks. A file being
// written lives under a temporary name and takes its own name only when closed complete: a
// render that fails or is stopped leaves the file that was there before.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/os/file_replace.h"

namespace synth {

constexpr std::uint16_t kWavFormatFloat = 3;
// RIFF header, an 18-byte fmt chunk (the wave format record with cbSize 0), a fact chunk with
// the frame count, and the data chunk's header.
constexpr std::size_t kWavHeaderBytes = 58;

class WavWriter {
 public:
  WavWriter() = default;
  // An unfinished file is abandoned.
  ~WavWriter() = default;
  WavWriter(const WavWriter&) = delete;
  WavWriter& operator=(const WavWriter&) = delete;

  // Creates the file (under its temporary name) and writes a header for expectedFrames frames
  // (0: an empty recording). When that many frames are written, the header stays as it is,
  // which lets a device or FIFO that cannot go back take the file.
  bool open(const std::string& path, int channels, int sampleRate,
            std::uint64_t expectedFrames = 0);
  // Appends frames of interleaved samples.
  bool write(const float* samples, std::size_t frameCount);
  // Fills in the sizes and gives the file its name, replacing the old file.
  bool close();
  // Drops the file being written; the old file stays.
  void abandon() { file_.abandon(); }
  // What went wrong, naming the file and the reason, for a message.
  const std::string& error() const { return error_; }

 private:
  bool fail(const std::string& what);
  bool failed();
  bool writeHeader(std::uint64_t frames);

  platform::ReplacingFile file_;
  std::string path_;
  int channels_ = 0;
  int sampleRate_ = 0;
  std::uint64_t frames_ = 0;
  std::uint64_t headerFrames_ = 0;  // the count the header written last states
  std::string error_;
};

struct WavInfo {
  std::uint16_t formatTag = 0;
  std::uint16_t channels = 0;
  std::uint32_t sampleRate = 0;
  std::uint16_t bitsPerSample = 0;
  std::uint64_t frames = 0;       // from the data chunk's size
  std::uint64_t fileBytes = 0;
};

// Reads a float WAV file; samples may be null to read the header only. False (with a reason in
// error when given) if the file is missing, short or not a float WAV file.
bool readWavFile(const std::string& path, WavInfo& info, std::vector<float>* samples,
                 std::string* error = nullptr);

}  // namespace synth

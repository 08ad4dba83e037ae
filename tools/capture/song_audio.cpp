// Song stretches for captures. The synthesizer renders from the song's first sample on (its
// state at any moment depends on everything before), so a stretch costs the rendering of the
// song up to its end; what comes before the stretch is rendered and dropped.
#include "tools/capture/song_audio.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "synth/synth.h"
#include "tools/capture/png_writer.h"

namespace {

constexpr std::uint32_t kRenderBlock = synth::kSamplesPerTick;  // sample frames per call
constexpr std::uint16_t kWavFormatFloat = 3;
constexpr std::uint16_t kWavChannels = 2;
constexpr std::uint16_t kWavBitsPerSample = 32;

constexpr std::size_t kWavHeaderBytes = 44;

void put16(std::uint8_t* at, std::uint16_t value) {
  at[0] = static_cast<std::uint8_t>(value);
  at[1] = static_cast<std::uint8_t>(value >> 8);
}

void put32(std::uint8_t* at, std::uint32_t value) {
  put16(at, static_cast<std::uint16_t>(value));
  put16(at + 2, static_cast<std::uint16_t>(value >> 16));
}

}  // namespace

std::int64_t songSampleAtFrame(std::int64_t frame, int fps) {
  return (frame * synth::kSampleRate * 2 + fps) / (2 * std::int64_t{fps});
}

std::vector<float> renderSongSamples(std::int64_t first, std::int64_t end,
                                     bool (*progress)(std::int64_t done, std::int64_t total)) {
  const std::int64_t songEnd = std::min<std::int64_t>(end, synth::kSongFrames);
  if (songEnd <= first) return {};
  std::vector<float> samples(static_cast<std::size_t>(songEnd - first) * 2, 0.0f);

  synth::SynthOptions options;
  options.threads = 2;   // a capture renders the song before anything else: both cores
  const auto synth = std::make_unique<synth::Synth>(synth::theSong(), options);
  std::vector<float> block(std::size_t{kRenderBlock} * 2);
  std::int64_t rendered = 0;
  while (rendered < songEnd) {
    const std::uint32_t want =
        static_cast<std::uint32_t>(std::min<std::int64_t>(kRenderBlock, songEnd - rendered));
    const std::uint32_t got = synth->render(block.data(), want);
    if (got == 0) break;
    // The part of this block that lies inside [first, end).
    const std::int64_t from = std::max(rendered, first);
    const std::int64_t to = rendered + got;
    if (to > from) {
      std::memcpy(samples.data() + 2 * (from - first), block.data() + 2 * (from - rendered),
                  static_cast<std::size_t>(to - from) * 2 * sizeof(float));
    }
    rendered += got;
    if (progress != nullptr && !progress(rendered, songEnd)) break;
  }
  return samples;
}

std::string writeFloatWav(const std::string& path, const std::vector<float>& samples) {
  const std::uint32_t dataBytes = static_cast<std::uint32_t>(samples.size() * sizeof(float));
  const std::uint16_t blockAlign = kWavChannels * kWavBitsPerSample / 8;
  std::uint8_t header[kWavHeaderBytes];
  std::memcpy(header, "RIFF", 4);
  put32(header + 4, 36 + dataBytes);
  std::memcpy(header + 8, "WAVEfmt ", 8);
  put32(header + 16, 16);  // size of the format record
  put16(header + 20, kWavFormatFloat);
  put16(header + 22, kWavChannels);
  put32(header + 24, synth::kSampleRate);
  put32(header + 28, synth::kSampleRate * blockAlign);  // bytes per second
  put16(header + 32, blockAlign);
  put16(header + 34, kWavBitsPerSample);
  std::memcpy(header + 36, "data", 4);
  put32(header + 40, dataBytes);
  // The floats go out as they are in memory: little-endian on every machine we build for.
  return writeFileWhole(path, {{header, sizeof header}, {samples.data(), dataBytes}});
}

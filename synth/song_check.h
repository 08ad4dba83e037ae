// Tells whether a song keeps the rules the engine relies on and does not check while rendering:
// valid unit codes, each unit with its parameter bytes, an Envelope first in every track
// instrument, a value stack that never underflows, never holds more than 8 values and is empty
// at every instrument's end, at most 32 units per instrument, and parameter values the units
// are defined for (operations, waveforms, drives, delay lines and offsets, ModStore targets,
// VoiceSum sources).
#pragma once

#include <cstddef>
#include <string>

#include "synth/song_data.h"
#include "synth/synth.h"

namespace synth {

struct SongSizes {
  int patternCount = kPatternCount;
  std::size_t unitCodeBytes = kUnitCodeBytes;
  std::size_t unitParamBytes = kUnitParamBytes;
  std::size_t delayLengthCount = kDelayLengthCount;
};

constexpr int kReservedDelayRecords = 468;   // lines plus the last unit's filter memory
constexpr int kRingCapacity = 65536;         // longest delay line, in samples

// Empty when the song is fine, otherwise a sentence naming the first problem found.
std::string checkSong(const Song& song, const SongSizes& sizes = {});

}  // namespace synth

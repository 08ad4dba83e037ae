// The song's five tables, as the engine reads them (see synth/synth.h for their meaning):
// the patterns of row values, each track's order of patterns, the unit codes and parameter
// bytes of the 14 instrument programs, and the delay-line lengths.
#pragma once

#include <cstddef>
#include <cstdint>

#include "synth/synth.h"

namespace synth {

constexpr int kPatternCount = 172;
constexpr std::size_t kPatternBytes = std::size_t{kPatternCount} * kRowsPerPattern;     // 2,752
constexpr std::size_t kPatternOrderBytes = std::size_t{kTrackCount} * kPatternSlots;    // 1,833
constexpr std::size_t kUnitCodeBytes = 220;    // 206 units and 14 ends
constexpr std::size_t kUnitParamBytes = 688;
constexpr std::size_t kDelayLengthCount = 26;

extern const std::uint8_t patterns[kPatternBytes];           // pattern * 16 + row
extern const std::uint8_t patternOrder[kPatternOrderBytes];  // track * 141 + slot
extern const std::uint8_t unitCodes[kUnitCodeBytes];
extern const std::uint8_t unitParams[kUnitParamBytes];
extern const std::uint16_t delayLengths[kDelayLengthCount];  // samples

}  // namespace synth

// Walks a song's programs the way the engine will, and reports the first rule it breaks.
#include "synth/song_check.h"

#include <cmath>
#include <string>
#include <vector>

#include "synth/units.h"

namespace synth {
namespace {

// Unit names indexed by unit code, used only to label messages; the static_assert keeps the list
// as long as the set of codes.
constexpr const char* kUnitNames[] = {"end",      "Envelope", "Oscillator", "Filter",
                                      "HoldShaper", "Delay",  "StackOp",    "ModStore",
                                      "Split",    "Output",   "VoiceSum",   "NoOp"};
static_assert(std::size(kUnitNames) == kUnitCodeCount);

// A unit as read from the streams: its code and a pointer to its first parameter byte, or nullptr
// for a unit whose parameter bytes run past the stream.
struct Unit {
  std::uint8_t code;
  const std::uint8_t* params;
};

// The slot words of a unit that a ModStore may target: only Envelope word 2, Oscillator words 1,
// 2, 4 and 7, and Filter word 4.
bool isModulationWord(std::uint8_t code, int word) {
  switch (code) {
    case kUnitEnvelope: return word == 2;
    case kUnitOscillator: return word == 1 || word == 2 || word == 4 || word == 7;
    case kUnitFilter: return word == 4;
    default: return false;
  }
}

bool isDrive(std::uint8_t byte) { return byte > 0 && byte < 128; }

class Checker {
 public:
  Checker(const Song& song, const SongSizes& sizes) : song_(song), sizes_(sizes) {}

  // Checks in a fixed order: the pattern order, then the 14 programs one after another, then that
  // the programs use up both streams exactly, then the budget of delay records. The first problem
  // found is returned, so later checks never see a broken earlier part.
  std::string run() {
    for (std::size_t i = 0; i < kPatternOrderBytes; ++i) {
      // Entries are laid out track by track: i = 150 is track 1, slot 9.
      if (song_.patternOrder[i] >= sizes_.patternCount) {
        return "track " + std::to_string(i / kPatternSlots) + ", slot " +
               std::to_string(i % kPatternSlots) + ": pattern " +
               std::to_string(song_.patternOrder[i]) + " does not exist";
      }
    }
    // Runs to kTrackCount inclusive: the last pass is the global instrument. The stream cursors
    // carry on from one program to the next.
    for (instrument_ = 0; instrument_ <= kTrackCount; ++instrument_) {
      if (!readInstrument()) return problem_;
      if (!checkInstrument()) return problem_;
    }
    if (codeIndex_ != sizes_.unitCodeBytes) {
      return "the programs use " + std::to_string(codeIndex_) + " of " +
             std::to_string(sizes_.unitCodeBytes) + " unit codes";
    }
    if (paramIndex_ != sizes_.unitParamBytes) {
      return "the programs use " + std::to_string(paramIndex_) + " of " +
             std::to_string(sizes_.unitParamBytes) + " parameter bytes";
    }
    // One record more than the lines is needed for the last unit's filter memory, so at most
    // kReservedDelayRecords - 1 lines fit.
    if (delayRecords_ + 1 > kReservedDelayRecords) {
      return "the Delay units take " + std::to_string(delayRecords_) + " lines, more than " +
             std::to_string(kReservedDelayRecords - 1);
    }
    return {};
  }

 private:
  // Keeps the message and returns false, so a check can end with `return fail(...)` and run can
  // hand problem_ back.
  bool fail(std::string text) {
    problem_ = std::move(text);
    return false;
  }

  // unit may equal units_.size() for a unit not yet read or for the program's end; the unit's name
  // is added only when it has been read and its code is known.
  std::string where(std::size_t unit) const {
    std::string text = instrument_ == kTrackCount ? std::string("global instrument")
                                                  : "instrument " + std::to_string(instrument_);
    text += ", unit " + std::to_string(unit);
    if (unit < units_.size() && units_[unit].code < kUnitCodeCount) {
      text += std::string(" (") + kUnitNames[units_[unit].code] + ")";
    }
    return text;
  }

  // Collects one instrument's units up to its end code.
  bool readInstrument() {
    units_.clear();
    for (;;) {
      if (codeIndex_ >= sizes_.unitCodeBytes) {
        return fail(where(units_.size()) + ": the unit codes end before the program does");
      }
      const std::uint8_t code = song_.unitCodes[codeIndex_++];
      if (code == kUnitEnd) return true;
      if (code >= kUnitCodeCount) {
        return fail(where(units_.size()) + ": unknown unit code " + std::to_string(code));
      }
      // Checked before the push, so unit number kSlotCount + 1 fails.
      if (units_.size() == kSlotCount) {
        return fail(where(units_.size()) + ": more than " + std::to_string(kSlotCount) +
                    " units");
      }
      // The unit is pushed without parameters only so that where() can name it in the message.
      if (paramIndex_ + kUnitParamCounts[code] > sizes_.unitParamBytes) {
        units_.push_back({code, nullptr});
        return fail(where(units_.size() - 1) + ": the parameter bytes run out");
      }
      units_.push_back({code, song_.unitParams + paramIndex_});
      paramIndex_ += kUnitParamCounts[code];
    }
  }

  bool checkInstrument() {
    const bool isTrack = instrument_ < kTrackCount;
    // Only track instruments need a leading Envelope; the global instrument may be empty or begin
    // with any unit.
    if (isTrack && (units_.empty() || units_[0].code != kUnitEnvelope)) {
      return fail(where(0) + ": a track instrument must begin with an Envelope");
    }
    int depth = 0;
    for (std::size_t i = 0; i < units_.size(); ++i) {
      const Unit& unit = units_[i];
      const std::uint8_t* p = unit.params;
      switch (unit.code) {
        case kUnitOscillator: {
          const int flags = p[OscillatorParam::kFlags];
          // waveforms & (waveforms - 1) is zero only when at most one bit is set. For example, 17
          // (Sine and Lfo) passes, while 3 (Sine and Ramp) gives 3 & 2 = 2 and fails.
          const int waveforms = flags & (kSine | kRamp | kPulse | kNoise);
          if ((flags & ~(kSine | kRamp | kPulse | kNoise | kLfo)) != 0 ||
              (waveforms & (waveforms - 1)) != 0 || waveforms == 0) {
            return fail(where(i) + ": flags " + std::to_string(flags) +
                        " must name exactly one waveform");
          }
          if (!isDrive(p[OscillatorParam::kDrive])) return fail(where(i) + ": drive must lie between 1 and 127");
          break;
        }
        case kUnitFilter:
          // Outputs may be any sum of the four flags, so anything up to 15 passes.
          if (p[FilterParam::kOutputs] > (kLow | kHigh | kBand | kLowMinusHigh)) {
            return fail(where(i) + ": unknown filter outputs " + std::to_string(p[FilterParam::kOutputs]));
          }
          break;
        case kUnitHoldShaper:
          if (!isDrive(p[HoldShaperParam::kDrive])) return fail(where(i) + ": drive must lie between 1 and 127");
          break;
        case kUnitDelay:
          if (!checkDelay(i)) return false;
          break;
        case kUnitStackOp:
          if (p[StackOpParam::kOperation] < kDrop || p[StackOpParam::kOperation] > kAddPairs) {
            return fail(where(i) + ": unknown operation " + std::to_string(p[StackOpParam::kOperation]));
          }
          break;
        case kUnitModStore: {
          const int target = p[ModStoreParam::kTarget];
          // A target is slot * kSlotWords + word: target 13 means unit 1, word 5. The slot may lie
          // before or after the ModStore, but not past the program's end.
          const std::size_t slot = target / kSlotWords;
          if (slot >= units_.size() || !isModulationWord(units_[slot].code, target % kSlotWords)) {
            return fail(where(i) + ": target " + std::to_string(target) +
                        " is no modulation word of this instrument");
          }
          break;
        }
        case kUnitVoiceSum:
          if (p[VoiceSumParam::kSource] != kSumMain && p[VoiceSumParam::kSource] != kSumSend) {
            return fail(where(i) + ": source " + std::to_string(p[VoiceSumParam::kSource]) + " is neither 0 nor 8");
          }
          break;
        default: break;
      }
      // The stack is simulated only after the unit's parameters have passed their checks.
      const StackEffect effect = stackEffect(unit.code, p);
      // Underflow is tested before the effect is applied. For example, a unit that pops 2 fails
      // when depth is 1.
      if (depth < effect.pops) return fail(where(i) + ": the value stack runs empty");
      depth += effect.pushes - effect.pops;
      if (depth > kStackCapacity) {
        return fail(where(i) + ": more than " + std::to_string(kStackCapacity) +
                    " values on the stack");
      }
    }
    // Every program, the global one included, must leave the stack empty.
    if (depth != 0) {
      return fail(where(units_.size()) + ": the program ends with " + std::to_string(depth) +
                  " values left on the stack");
    }
    return true;
  }

  bool checkDelay(std::size_t i) {
    const std::uint8_t* p = units_[i].params;
    const int firstLength = p[DelayParam::kFirstLength];
    const int lineCount = p[DelayParam::kLineCount];
    if (lineCount < 1) return fail(where(i) + ": no lines");
    // Lines firstLength to firstLength + lineCount - 1 must all exist in the table of lengths.
    if (static_cast<std::size_t>(firstLength + lineCount) > sizes_.delayLengthCount) {
      return fail(where(i) + ": lines beyond the table of lengths");
    }
    // The depth byte is scaled and raised to the fourth power, then doubled and scaled by 1024
    // samples. A byte meaning 0.5 gives 0.0625 and an offset of 128, so each line must be longer
    // than 128 samples.
    double depth = p[DelayParam::kModDepth] * kParamScale;
    depth *= depth;
    depth *= depth;
    const double largestOffset = std::nearbyint(2.0 * depth * 1024.0);
    for (int line = 0; line < lineCount; ++line) {
      const int length = song_.delayLengths[firstLength + line];
      if (length < 1 || length > kRingCapacity) {
        return fail(where(i) + ": line length " + std::to_string(length) + " out of range");
      }
      if (largestOffset >= length) {
        return fail(where(i) + ": modulation depth reaches beyond a line's length");
      }
    }
    // Lines are summed over all instruments for the record budget that run checks at the end.
    delayRecords_ += lineCount;
    return true;
  }

  const Song& song_;
  SongSizes sizes_;
  int instrument_ = 0;
  std::size_t codeIndex_ = 0;
  std::size_t paramIndex_ = 0;
  int delayRecords_ = 0;
  std::vector<Unit> units_;
  std::string problem_;
};

}  // namespace

// A fresh Checker for every call, so the cursors and counters always start at zero.
std::string checkSong(const Song& song, const SongSizes& sizes) {
  return Checker(song, sizes).run();
}

}  // namespace synth

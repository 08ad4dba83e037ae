// The unit table, and the units that only move values: the stack operations, the modulation
// store, the stereo split, the output and the voice sums; with the shared functions of units.h
// that belong to no one unit. The sound sources live in unit_sources.cpp, the filter, shaper and
// delay in unit_effects.cpp.
#include "synth/units.h"

#include <bit>
#include <utility>

#include "synth/units_internal.h"

namespace synth {
namespace {

// --- StackOp ---------------------------------------------------------------------------------------
void stackOp(UnitContext& c) {
  Block* t = c.stack + c.depth;   // t[-1] is the top entry
  const int begin = c.begin;
  const int end = c.end;
  switch (c.params[StackOpParam::kOperation]) {
    case kDrop:
      break;
    case kAdd:
      for (int s = begin; s < end; ++s) t[-2][s] = t[-1][s] + t[-2][s];
      break;
    case kMultiply:
      for (int s = begin; s < end; ++s) t[-2][s] = t[-1][s] * t[-2][s];
      break;
    case kDuplicate:
      for (int s = begin; s < end; ++s) t[0][s] = t[-1][s];
      break;
    case kSwap:
      for (int s = begin; s < end; ++s) std::swap(t[-1][s], t[-2][s]);
      break;
    case kAddKeep:
      for (int s = begin; s < end; ++s) t[-1][s] = t[-1][s] + t[-2][s];
      break;
    case kMultiplyKeep:
      for (int s = begin; s < end; ++s) t[-1][s] = t[-1][s] * t[-2][s];
      break;
    case kAddPairs:   // a, b, c, d from the top: a + c, b + d
      for (int s = begin; s < end; ++s) {
        t[-3][s] = t[-1][s] + t[-3][s];
        t[-4][s] = t[-2][s] + t[-4][s];
      }
      break;
    default:
      break;
  }
}

// --- ModStore: a scaled copy of the top value into a word of the voice ----------------------------
// The values go to storeValues; the engine hands them to the units that read the word and puts
// the last one into the workspace when the block is done.
void modStore(UnitContext& c) {
  const double amount = 2.0 * scaled(c.params[ModStoreParam::kAmount]) - 1.0;
  const double* top = c.stack[c.depth - 1];
  for (int s = c.begin; s < c.end; ++s) c.storeValues[s + 1] = static_cast<float>(amount * top[s]);
}

// --- Split: mono to two equal channels at half level ----------------------------------------------
void split(UnitContext& c) {
  double* top = c.stack[c.depth - 1];
  double* pushed = c.stack[c.depth];
  for (int s = c.begin; s < c.end; ++s) {
    const double half = top[s] * kHalf;
    top[s] = half;
    pushed[s] = half;
  }
}

// --- Output: left from the top, then right, into the main and send pairs --------------------------
void output(UnitContext& c) {
  const double* left = c.stack[c.depth - 1];
  const double* right = c.stack[c.depth - 2];
  const double mainGain = scaled(c.params[OutputParam::kMainGain]);
  const double sendGain = scaled(c.params[OutputParam::kSendGain]);
  VoiceBlock& block = *c.voiceBlock;
  for (int s = c.begin; s < c.end; ++s) {
    block.send[0][s] = static_cast<float>(left[s] * sendGain);
    block.send[1][s] = static_cast<float>(right[s] * sendGain);
    block.main[0][s] = static_cast<float>(left[s] * mainGain);
    block.main[1][s] = static_cast<float>(right[s] * mainGain);
  }
}

// --- VoiceSum: the sums of the track voices' main or send pairs, left on top ----------------------
void voiceSum(UnitContext& c) {
  const SynthState& state = *c.synth;
  const bool mains = c.params[VoiceSumParam::kSource] == kSumMain;
  double* right = c.stack[c.depth];
  double* left = c.stack[c.depth + 1];
  for (int s = c.begin; s < c.end; ++s) {
    left[s] = 0.0;
    right[s] = 0.0;
  }
  for (int track = 0; track < kTrackCount; ++track) {
    if ((state.mixedTracks >> track & 1u) == 0) continue;
    const VoiceBlock& block = state.trackBlocks[track];
    const float(*pair)[kBlockFrames] = mains ? block.main : block.send;
    for (int s = c.begin; s < c.end; ++s) {
      left[s] += pair[0][s];
      right[s] += pair[1][s];
    }
  }
}

void noOp(UnitContext&) {}

constexpr std::array<UnitFunction, 256> makeUnitTable() {
  std::array<UnitFunction, 256> table{};
  for (auto& entry : table) entry = noOp;
  table[kUnitEnvelope] = unit::envelope;
  table[kUnitOscillator] = unit::oscillator;
  table[kUnitFilter] = unit::filter;
  table[kUnitHoldShaper] = unit::holdShaper;
  table[kUnitDelay] = unit::delay;
  table[kUnitStackOp] = stackOp;
  table[kUnitModStore] = modStore;
  table[kUnitSplit] = split;
  table[kUnitOutput] = output;
  table[kUnitVoiceSum] = voiceSum;
  table[kUnitNoOp] = noOp;
  return table;
}

}  // namespace

const std::array<UnitFunction, 256> unitTable = makeUnitTable();

double clip(double x) { return clipValue(x); }

double shape(double x, double d) { return shapeValue(x, d); }

double wrap(double y) { return wrapPhase(y); }

StackEffect stackEffect(std::uint8_t code, const std::uint8_t* params) {
  switch (code) {
    case kUnitEnvelope:
    case kUnitOscillator: return {0, 1};
    case kUnitFilter:
    case kUnitHoldShaper:
    case kUnitDelay:
    case kUnitModStore: return {1, 1};
    case kUnitSplit: return {1, 2};
    case kUnitOutput: return {2, 0};
    case kUnitVoiceSum: return {0, 2};
    case kUnitStackOp: {
      // Index: operation code (0 and codes above 8 do nothing).
      constexpr StackEffect kEffects[] = {{0, 0}, {1, 0}, {2, 1}, {2, 1}, {1, 2},
                                          {2, 2}, {2, 2}, {2, 2}, {4, 2}};
      const std::uint8_t operation = params[StackOpParam::kOperation];
      return operation < std::size(kEffects) ? kEffects[operation] : StackEffect{};
    }
    default: return {};
  }
}

std::int32_t envelopeState(const float* slot) { return std::bit_cast<std::int32_t>(slot[0]); }

}  // namespace synth

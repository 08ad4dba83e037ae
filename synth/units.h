// The eleven units of an instrument program and the functions they share.
//
// The engine reaches a unit through unitTable by its code, once per block of samples (or once
// per sample where it has to, see Synth). A unit computes samples [begin, end) of the block: it
// reads its parameter bytes, pops its inputs from the value stack, pushes its outputs and updates
// the words of its slot. A stack entry holds one double per sample of the block; words kept from
// one sample to the next are floats. For samples at or after the voice's `audible` count the
// voice is silent: envelopes and oscillators push 0, filters and shapers pass their input on.
#pragma once

#include <array>
#include <cstdint>

#include "synth/synth.h"

namespace synth {

using Block = double[kBlockFrames];

// Where a unit reads one of its modulation words at sample s of the block.
struct ModulationSource {
  const float* values = nullptr;   // the word itself, or the values a ModStore wrote
  int stride = 0;                  // 0: the word, constant over the block
  float at(int s) const { return values[s * stride]; }
};

struct UnitContext {
  std::uint8_t code = kUnitNoOp;
  const std::uint8_t* params = nullptr;   // the unit's parameter bytes
  float* slot = nullptr;                  // the unit's 8 workspace words
  VoiceState* voice = nullptr;
  VoiceBlock* voiceBlock = nullptr;
  SynthState* synth = nullptr;
  Block* stack = nullptr;                 // entries [0, depth) hold values when the unit starts
  int depth = 0;
  int begin = 0;                          // samples of the block to compute
  int end = 0;
  ModulationSource modulation[kSlotWords];   // by word of the slot
  // ModStore: storeValues[s + 1] receives the value of sample s; storeValues[0] holds the word
  // as it was before the block.
  float* storeValues = nullptr;
  // Envelope whose output the very next unit, a ModStore, writes into the envelope's own gain
  // word: the envelope writes those values itself as it goes (the ModStore then writes the same
  // ones again), so the pair need not run sample by sample.
  float* feedbackValues = nullptr;
  double feedbackAmount = 0.0;            // that ModStore's 2 * amount - 1
  DelayLine* delayLines = nullptr;        // Delay: the unit's first line
  int noiseRank = 0;                      // Noise oscillator: noise values taken before it
};

using UnitFunction = void (*)(UnitContext& context);

// Indexed by unit code. Code 0 ends an instrument and is never dispatched; codes above 11 are
// not used by songs and do nothing.
extern const std::array<UnitFunction, 256> unitTable;

constexpr double kParamScale = 0.0078125;   // parameter byte to float: byte / 128

// 1 at or above 1, -1 at or below -1, x otherwise.
double clip(double x);
// The waveshaper: d = 0.5 passes the clipped input, larger d saturates, smaller d softens;
// +-1 map to +-1. At d = 0 it gives 0 and at d = 1 the sign of x.
double shape(double x, double d);
// The fractional part of y for y > -1: (y + 1) - trunc(y + 1).
double wrap(double y);
// The per-sample step of an envelope phase for a parameter byte: 2^(-24 * byte / 128).
double envelopeRate(std::uint8_t byte);
// One sample of an envelope's state machine; returns the new level (levelWord keeps it as a
// float). `params` are the Envelope's five bytes.
double stepEnvelope(std::int32_t& state, float& levelWord, bool released,
                    const std::uint8_t* params);
// Sine, Ramp or Pulse at phase phi in [0, 1); Noise and unknown flags give 0 here.
double waveform(std::uint8_t flags, double phi, double pulseWidth);
// Cycles per sample of an oscillator at pitch s semitones (s = 0 is the lowest note).
double oscillatorIncrement(double pitch, bool lfo);
// Steps the shared noise seed and returns its value in (-1, 1).
double nextNoise(std::int32_t& seed);

// Whether a Delay unit fed zeros would compute nothing but zeros: no modulation, and every
// value it holds is +0 (see DelayLine::zeroWrites).
bool delayAtRest(const UnitContext& delay);
// Moves a Delay unit at rest over `frames` samples of zeros: only the write positions move.
void passDelayAtRest(UnitContext& delay, int frames);

// How many values a unit pops, then pushes (StackOp by its operation code; unknown ones 0, 0).
struct StackEffect {
  int pops = 0;
  int pushes = 0;
};
StackEffect stackEffect(std::uint8_t code, const std::uint8_t* params);

// The envelope's state word is an integer kept among float words.
std::int32_t envelopeState(const float* slot);

}  // namespace synth

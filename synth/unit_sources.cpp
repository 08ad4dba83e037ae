// The sound sources of the instrument machine: the envelope and the oscillators (sine, ramp,
// pulse, noise), with the functions of units.h that describe them sample by sample. Each unit
// computes samples [begin, end) of a block; the arithmetic of every sample is exactly that of a
// unit run once per sample.
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>

#include "synth/units.h"
#include "synth/units_internal.h"

namespace synth {
namespace {

constexpr double kEnvelopeExponent = 24;      // rate = 2^(-24 p)
// Pitch and frequency constants are the float values the instrument tables were tuned with,
// written with the nine digits that name a float exactly.
constexpr double kSemitoneFactor = 0.0833333284f;  // the float just below 1/12
// Cycles per sample at pitch 0 at 44,100 samples per second: 440 Hz · 2^(−81/12), so that note
// 81 sounds at 440 Hz; for Lfo oscillators one cycle per beat at 130 beats per minute.
constexpr double kNoteBase = 9.26961366e-05f;
constexpr double kSlowBase = 4.91307983e-05f;
constexpr std::uint32_t kNoiseMultiplier = 16007;
constexpr double kNoiseDivisor = -2147483648.0;

// Envelope steps for every parameter byte, computed once: an exponential per envelope per
// sample would cost more than the rest of the envelope.
const std::array<double, 256> kEnvelopeRates = [] {
  std::array<double, 256> rates{};
  for (int byte = 0; byte < 256; ++byte) {
    rates[byte] = std::exp2(-kEnvelopeExponent * (byte * kParamScale));
  }
  return rates;
}();

inline void storeEnvelopeState(float* slot, std::int32_t state) {
  slot[0] = std::bit_cast<float>(state);
}

// One sample of the envelope's state machine (see stepEnvelope).
inline double envelopeStep(std::int32_t& state, float& levelWord, bool released,
                           const std::uint8_t* params) {
  if (released) state = kRelease;
  double level = levelWord;
  switch (state) {
    case kAttack:
      level += kEnvelopeRates[params[EnvelopeParam::kAttack]];
      if (level >= 1.0) {
        level = 1.0;
        state = kDecay;
      }
      break;
    case kDecay: {
      const double sustain = scaled(params[EnvelopeParam::kSustain]);
      level -= kEnvelopeRates[params[EnvelopeParam::kDecay]];
      if (level <= sustain) {
        level = sustain;
        state = kSustain;
      }
      break;
    }
    case kRelease:
      level -= kEnvelopeRates[params[EnvelopeParam::kRelease]];
      if (level <= 0.0) {
        level = 0.0;
        state = kFinished;
      }
      break;
    default:   // Sustain holds its level
      break;
  }
  levelWord = static_cast<float>(level);
  return level;
}

}  // namespace

// --- Envelope: pushes level * (gain + word 2) -----------------------------------------------------
void unit::envelope(UnitContext& c) {
  const std::uint8_t* p = c.params;
  double* out = c.stack[c.depth];
  const int stop = audibleEnd(c);
  int s = c.begin;
  if (s < stop) {
    float* w = c.slot;
    std::int32_t state = envelopeState(w);
    float levelWord = w[1];
    const bool released = c.voice->release != 0;
    const double gain = scaled(p[EnvelopeParam::kGain]);
    const ModulationSource gainModulation = c.modulation[kEnvelopeGainWord];
    if (c.feedbackValues != nullptr) {
      for (; s < stop; ++s) {
        const double level = envelopeStep(state, levelWord, released, p);
        out[s] = level * (gain + c.feedbackValues[s]);
        c.feedbackValues[s + 1] = static_cast<float>(c.feedbackAmount * out[s]);
      }
    }
    for (; s < stop; ++s) {
      const double level = envelopeStep(state, levelWord, released, p);
      out[s] = level * (gain + gainModulation.at(s));
    }
    w[1] = levelWord;
    storeEnvelopeState(w, state);
  }
  for (; s < c.end; ++s) out[s] = 0.0;   // silent voice
}

// --- Oscillator: pushes shape(waveform, drive) * (gain + word 7) -----------------------------------
namespace {

// The waveforms, made for one block. value() is the waveform at phase phi in sample s.
struct SineWave {
  SineWave(const UnitContext&, double) {}
  double value(int, double phi) const { return std::sin(kTwoPi * phi); }
};

// The ramp's two slopes are divisions. Where a width makes the divisor a power of two, a
// multiplication by its reciprocal gives the very same result, much faster.
struct RampWave {
  RampWave(const UnitContext&, double pulseWidth) : width(pulseWidth) {
    int exponent = 0;
    exactRise = width > 0.0 && std::frexp(width, &exponent) == 0.5;
    exactFall = 1.0 - width > 0.0 && std::frexp(1.0 - width, &exponent) == 0.5;
    rise = exactRise ? 1.0 / width : 0.0;
    fall = exactFall ? 1.0 / (1.0 - width) : 0.0;
  }
  double value(int, double phi) const {
    if (phi <= width) {
      if (exactRise) return 2.0 * phi * rise - 1.0;
      return waveform(kRamp, phi, width);
    }
    if (exactFall) return 2.0 * (1.0 - phi) * fall - 1.0;
    return waveform(kRamp, phi, width);
  }
  double width;
  double rise;
  double fall;
  bool exactRise;
  bool exactFall;
};

struct PulseWave {
  PulseWave(const UnitContext&, double pulseWidth) : width(pulseWidth) {}
  double value(int, double phi) const { return phi <= width ? 1.0 : -1.0; }
  double width;
};

struct NoiseWave {
  explicit NoiseWave(const UnitContext& c, double)
      : values(c.synth->noiseValues + c.noiseRank), index(c.voiceBlock->noiseIndex) {}
  double value(int s, double) const { return values[index[s]]; }
  const double* values;
  const int* index;
};

struct NoWave {
  NoWave(const UnitContext&, double) {}
  double value(int, double) const { return 0.0; }
};

// shape() with drive 0.5 is the plain clip, to the last bit: 0.5 * c / 0.5.
struct ClipShaper {
  double operator()(double x) const { return clipValue(x); }
};
struct DriveShaper {
  double operator()(double x) const { return shapeValue(x, drive); }
  double drive;
};

template <typename Wave>
void oscillate(UnitContext& c, int stop) {
  const std::uint8_t* p = c.params;
  float* w = c.slot;
  double* out = c.stack[c.depth];
  const bool lfo = (p[OscillatorParam::kFlags] & kLfo) != 0;
  const double note = lfo ? 0.0 : c.voice->note;
  const double transpose = scaled(p[OscillatorParam::kTranspose]) - kHalf;
  const double detune = (scaled(p[OscillatorParam::kDetune]) - kHalf) * 2.0;
  const double phaseOffset = scaled(p[OscillatorParam::kPhase]);
  const double width = scaled(p[OscillatorParam::kPulseWidth]);
  const double drive = scaled(p[OscillatorParam::kDrive]);
  const double gain = scaled(p[OscillatorParam::kGain]);
  const ModulationSource transposeModulation = c.modulation[1];
  const ModulationSource detuneModulation = c.modulation[2];
  const ModulationSource phaseModulation = c.modulation[4];
  const ModulationSource gainModulation = c.modulation[7];
  const auto pitchAt = [&](int s) {
    return (transpose + transposeModulation.at(s)) * 128.0 + detune + detuneModulation.at(s) +
           note;
  };
  // Most oscillators keep their pitch for the whole block: one power of two per block.
  const bool steadyPitch = transposeModulation.stride == 0 && detuneModulation.stride == 0;
  const double steadyIncrement = steadyPitch ? oscillatorIncrement(pitchAt(c.begin), lfo) : 0.0;

  const Wave wave(c, width);
  const auto run = [&](auto shaper) {
    float phaseWord = w[0];
    for (int s = c.begin; s < stop; ++s) {
      const double increment =
          steadyPitch ? steadyIncrement : oscillatorIncrement(pitchAt(s), lfo);
      const double phase = wrapPhase(phaseWord + increment);
      phaseWord = static_cast<float>(phase);
      const double phi = wrapPhase(phase + phaseModulation.at(s) + phaseOffset);
      out[s] = shaper(wave.value(s, phi)) * (gain + gainModulation.at(s));
    }
    w[0] = phaseWord;
  };
  if (drive == kHalf) {
    run(ClipShaper{});
  } else {
    run(DriveShaper{drive});
  }
}

}  // namespace

void unit::oscillator(UnitContext& c) {
  const int stop = audibleEnd(c);
  if (c.begin < stop) {
    const std::uint8_t flags = c.params[OscillatorParam::kFlags];
    if (flags & kNoise) {
      oscillate<NoiseWave>(c, stop);
    } else if (flags & kSine) {
      oscillate<SineWave>(c, stop);
    } else if (flags & kRamp) {
      oscillate<RampWave>(c, stop);
    } else if (flags & kPulse) {
      oscillate<PulseWave>(c, stop);
    } else {
      oscillate<NoWave>(c, stop);
    }
  }
  double* out = c.stack[c.depth];
  for (int s = std::max(c.begin, stop); s < c.end; ++s) out[s] = 0.0;   // silent voice
}

double envelopeRate(std::uint8_t byte) { return kEnvelopeRates[byte]; }

double stepEnvelope(std::int32_t& state, float& levelWord, bool released,
                    const std::uint8_t* params) {
  return envelopeStep(state, levelWord, released, params);
}

double waveform(std::uint8_t flags, double phi, double pulseWidth) {
  if (flags & kSine) return std::sin(kTwoPi * phi);
  if (flags & kRamp) {
    if (phi <= pulseWidth) {
      // A falling ramp (width 0) at phase 0 would divide 0 by 0: it is at its peak there.
      return pulseWidth > 0.0 ? 2.0 * phi / pulseWidth - 1.0 : 1.0;
    }
    return 2.0 * (1.0 - phi) / (1.0 - pulseWidth) - 1.0;
  }
  if (flags & kPulse) return phi <= pulseWidth ? 1.0 : -1.0;
  return 0.0;
}

double oscillatorIncrement(double pitch, bool lfo) {
  return std::exp2(pitch * kSemitoneFactor) * (lfo ? kSlowBase : kNoteBase);
}

double nextNoise(std::int32_t& seed) {
  seed = static_cast<std::int32_t>(static_cast<std::uint32_t>(seed) * kNoiseMultiplier);
  return seed / kNoiseDivisor;
}

}  // namespace synth

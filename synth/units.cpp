// The units of the instrument machine: envelopes, oscillators, the filter, the hold shaper, the
// delay bank, stack operations, modulation, the stereo split, the output and the voice sums.
// Each computes samples [begin, end) of a block; the arithmetic of every sample is exactly that
// of a unit run once per sample.
#include "synth/units.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <utility>

namespace synth {
namespace {

constexpr double kHalf = 0.5;                 // centre of signed parameters; Split's gain
constexpr double kEnvelopeExponent = 24;      // rate = 2^(-24 p)
// Pitch and frequency constants are the float values the instrument tables were tuned with.
constexpr double kSemitoneFactor = std::bit_cast<float>(0x3DAAAAAAu);  // just below 1/12
constexpr double kNoteBase = std::bit_cast<float>(0x38C265DCu);   // cycles per sample at pitch 0
constexpr double kSlowBase = std::bit_cast<float>(0x384E11CBu);   // the same for Lfo oscillators
constexpr double kModulationScale = 1024.0;   // Delay: modulation rate divisor, depth factor
constexpr double kDelayFilterCoefficient = 0.99609375;   // 255/256, the output's DC blocker
constexpr std::uint32_t kNoiseMultiplier = 16007;
constexpr double kNoiseDivisor = -2147483648.0;
constexpr double kTwoPi = 6.283185307179586476925286766559;

// Envelope steps for every parameter byte, computed once: an exponential per envelope per
// sample would cost more than the rest of the envelope.
const std::array<double, 256> kEnvelopeRates = [] {
  std::array<double, 256> rates{};
  for (int byte = 0; byte < 256; ++byte) {
    rates[byte] = std::exp2(-kEnvelopeExponent * (byte * kParamScale));
  }
  return rates;
}();

inline double scaled(std::uint8_t byte) { return byte * kParamScale; }

inline double clipValue(double x) {
  if (x >= 1.0) return 1.0;
  if (x <= -1.0) return -1.0;
  return x;
}

inline double shapeValue(double x, double d) {
  const double c = clipValue(x);
  const double denominator = (1.0 - d) + (2.0 * d - 1.0) * std::fabs(c);
  // Only drive 0 (at |c| = 1) and drive 1 (at c = 0) reach a zero denominator; both limits are 0.
  return denominator != 0.0 ? d * c / denominator : 0.0;
}

inline double wrapPhase(double y) {
  const double v = y + 1.0;
  // A phase plus a step lies in [0, 2): trunc(v) is 1 or 2. This case sits on the feedback path
  // of every oscillator, so it avoids the slower conversions.
  if (v >= 1.0 && v < 3.0) return v >= 2.0 ? v - 2.0 : v - 1.0;
  // A conversion to a 64-bit integer truncates like trunc and is cheaper; it holds for every
  // magnitude below 2^63, far beyond any phase.
  if (std::fabs(v) < 9.0e18) return v - static_cast<double>(static_cast<std::int64_t>(v));
  return v - std::trunc(v);
}

inline int audibleEnd(const UnitContext& c) { return std::min(c.end, c.voiceBlock->audible); }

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
      level += kEnvelopeRates[params[0]];
      if (level >= 1.0) {
        level = 1.0;
        state = kDecay;
      }
      break;
    case kDecay: {
      const double sustain = scaled(params[2]);
      level -= kEnvelopeRates[params[1]];
      if (level <= sustain) {
        level = sustain;
        state = kSustain;
      }
      break;
    }
    case kRelease:
      level -= kEnvelopeRates[params[3]];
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

// --- Envelope: pushes level * (gain + word 2) -----------------------------------------------------
void envelope(UnitContext& c) {
  const std::uint8_t* p = c.params;
  double* out = c.stack[c.depth];
  const int stop = audibleEnd(c);
  int s = c.begin;
  if (s < stop) {
    float* w = c.slot;
    std::int32_t state = envelopeState(w);
    float levelWord = w[1];
    const bool released = c.voice->release != 0;
    const double gain = scaled(p[4]);
    const ModulationSource gainModulation = c.modulation[2];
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
  const bool lfo = (p[6] & kLfo) != 0;
  const double note = lfo ? 0.0 : c.voice->note;
  const double transpose = scaled(p[0]) - kHalf;
  const double detune = (scaled(p[1]) - kHalf) * 2.0;
  const double phaseOffset = scaled(p[2]);
  const double width = scaled(p[3]);
  const double drive = scaled(p[4]);
  const double gain = scaled(p[5]);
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

void oscillator(UnitContext& c) {
  const int stop = audibleEnd(c);
  if (c.begin < stop) {
    const std::uint8_t flags = c.params[6];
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

// --- Filter: two-integrator state-variable filter on the top value ---------------------------------
void filter(UnitContext& c) {
  const int stop = audibleEnd(c);
  if (c.begin >= stop) return;   // silent voice: the input stays on the stack
  const std::uint8_t* p = c.params;
  float* w = c.slot;
  double* io = c.stack[c.depth - 1];
  const double cutoff = scaled(p[0]);
  const double damping = scaled(p[1]);
  const std::uint8_t outputs = p[2];
  const ModulationSource cutoffModulation = c.modulation[4];
  float lowWord = w[0];
  float highWord = w[1];
  float bandWord = w[2];
  float coefficientWord = w[3];
  for (int s = c.begin; s < stop; ++s) {
    double f = cutoff + cutoffModulation.at(s);
    f *= f;
    const double oldBand = bandWord;
    const double low = lowWord + f * oldBand;
    const double high = io[s] - low - damping * oldBand;
    const double band = oldBand + f * high;
    lowWord = static_cast<float>(low);
    highWord = static_cast<float>(high);
    bandWord = static_cast<float>(band);
    coefficientWord = static_cast<float>(f);
    double out = 0.0;
    if (outputs & kLow) out += low;
    if (outputs & kHigh) out += high;
    if (outputs & kBand) out += band;
    if (outputs & kLowMinusHigh) out += low - high;
    io[s] = out;
  }
  w[0] = lowWord;
  w[1] = highWord;
  w[2] = bandWord;
  w[3] = coefficientWord;
}

// --- HoldShaper: shapes a new input every 1/resample^2 samples and holds it in between -------------
void holdShaper(UnitContext& c) {
  const int stop = audibleEnd(c);
  if (c.begin >= stop) return;
  const std::uint8_t* p = c.params;
  float* w = c.slot;
  double* io = c.stack[c.depth - 1];
  const double drive = scaled(p[0]);
  const double resample = scaled(p[1]);
  const double step = resample * resample;
  float heldWord = w[0];
  float countdownWord = w[1];
  for (int s = c.begin; s < stop; ++s) {
    double countdown = countdownWord - step;
    if (countdown > 0.0) {
      countdownWord = static_cast<float>(countdown);
      io[s] = heldWord;
      continue;
    }
    countdown += 1.0;
    countdownWord = static_cast<float>(countdown);
    const double shaped = drive == kHalf ? clipValue(io[s]) : shapeValue(io[s], drive);
    heldWord = static_cast<float>(shaped);
    io[s] = shaped;
  }
  w[0] = heldWord;
  w[1] = countdownWord;
}

// --- Delay: a bank of damped comb lines side by side, then a DC-blocking output filter -------------

// Runs kLines lines of a Delay unit over the block, adding their echoes to out. The lines only
// meet in that sum, which each sample still adds up in line order; running a few lines in one
// loop lets their feedback paths overlap. The last group also runs the output filter.
template <int kLines, bool kLastGroup>
void runDelayLines(DelayLine* lines, const std::uint16_t* lengths, int begin, int end,
                   const std::int32_t* offset, const double* in, double* out, double feedback,
                   double damping, double* io) {
  float* ring[kLines];
  std::int32_t length[kLines];
  std::int32_t position[kLines];
  float dampingWord[kLines];
  std::uint32_t writtenBits[kLines];   // all bits of the block's writes, or-ed together
  for (int i = 0; i < kLines; ++i) {
    ring[i] = lines[i].ring;
    length[i] = lengths[i];
    position[i] = lines[i].writePosition;
    dampingWord[i] = lines[i].damping;
    writtenBits[i] = 0;
  }
  DelayLine& memory = lines[kLines];   // the record after the unit's last line
  float previousInput = memory.previousInput;
  float previousOutput = memory.previousOutput;
  for (int s = begin; s < end; ++s) {
    double sum = out[s];
    for (int i = 0; i < kLines; ++i) {
      std::int32_t read = position[i] + offset[s];
      if (read >= length[i]) read -= length[i];
      const double echo = ring[i][read];
      sum += echo;
      const double damped = echo * (1.0 - damping) + damping * dampingWord[i];
      dampingWord[i] = static_cast<float>(damped);
      const float written = static_cast<float>(damped * feedback + in[s]);
      ring[i][position[i]] = written;
      writtenBits[i] |= std::bit_cast<std::uint32_t>(written);
      if (++position[i] >= length[i]) position[i] = 0;
    }
    if constexpr (kLastGroup) {
      const double y = sum - previousInput + kDelayFilterCoefficient * previousOutput;
      previousInput = static_cast<float>(sum);
      previousOutput = static_cast<float>(y);
      io[s] = y;
    } else {
      out[s] = sum;
    }
  }
  for (int i = 0; i < kLines; ++i) {
    lines[i].writePosition = position[i];
    lines[i].damping = dampingWord[i];
    lines[i].zeroWrites = writtenBits[i] == 0 ? lines[i].zeroWrites + (end - begin) : 0;
  }
  if constexpr (kLastGroup) {
    memory.previousInput = previousInput;
    memory.previousOutput = previousOutput;
  }
}

// The output filter alone, for a unit without lines.
void runDelayFilter(DelayLine& memory, int begin, int end, const double* out, double* io) {
  float previousInput = memory.previousInput;
  float previousOutput = memory.previousOutput;
  for (int s = begin; s < end; ++s) {
    const double y = out[s] - previousInput + kDelayFilterCoefficient * previousOutput;
    previousInput = static_cast<float>(out[s]);
    previousOutput = static_cast<float>(y);
    io[s] = y;
  }
  memory.previousInput = previousInput;
  memory.previousOutput = previousOutput;
}

// Whether every value a Delay unit holds is +0: each line's last `capacity` writes and its
// damping state, and the output filter's memory.
bool linesAtRest(const DelayLine* lines, int lineCount) {
  const DelayLine& memory = lines[lineCount];
  if (std::bit_cast<std::uint32_t>(memory.previousInput) != 0 ||
      std::bit_cast<std::uint32_t>(memory.previousOutput) != 0) {
    return false;
  }
  for (int i = 0; i < lineCount; ++i) {
    if (lines[i].zeroWrites < lines[i].capacity ||
        std::bit_cast<std::uint32_t>(lines[i].damping) != 0) {
      return false;
    }
  }
  return true;
}

// Zeros in, zeros everywhere inside: computing would give +0 out and leave every line as it is,
// so only the write positions move on.
void passLines(DelayLine* lines, int lineCount, const std::uint16_t* lengths, int frames) {
  for (int i = 0; i < lineCount; ++i) {
    DelayLine& line = lines[i];
    line.writePosition = (line.writePosition + frames) % lengths[i];
    line.zeroWrites += frames;
  }
}

void delay(UnitContext& c) {
  const std::uint8_t* p = c.params;
  DelayLine* lines = c.delayLines;
  const int lineCount = p[7];
  const std::uint16_t* lengths = c.synth->delayLengths + p[6];
  double* io = c.stack[c.depth - 1];
  const int begin = c.begin;
  const int end = c.end;

  const double inputGain = scaled(p[0]);
  const double dry = scaled(p[1]);
  const double feedback = scaled(p[2]);
  const double damping = scaled(p[3]);
  double modRate = scaled(p[4]);
  modRate *= modRate;
  modRate *= modRate;
  const double phaseStep = modRate / kModulationScale;
  double depth = scaled(p[5]);
  depth *= depth;
  depth *= depth;

  // The read offset follows the modulation phase of the first line.
  std::int32_t offset[kBlockFrames];
  float phaseWord = lines[0].modulationPhase;
  for (int s = begin; s < end; ++s) {
    const double phase = wrapPhase(phaseWord + phaseStep);
    const float nextWord = static_cast<float>(phase);
    offset[s] = 0;
    if (depth != 0.0) {   // (1 + sin) * 0 is 0: no sine for unmodulated lines
      offset[s] = static_cast<std::int32_t>(
          std::nearbyint((1.0 + std::sin(kTwoPi * phase)) * depth * kModulationScale));
    }
    if (phaseStep == 0.0 && nextWord == phaseWord) {
      // A phase that does not move has settled: every later sample repeats this one.
      std::fill(offset + s + 1, offset + end, offset[s]);
      break;
    }
    phaseWord = nextWord;
  }
  lines[0].modulationPhase = phaseWord;

  if (c.synth->shortcuts && lineCount > 0 && phaseStep == 0.0 && depth == 0.0 &&
      std::all_of(io + begin, io + end, [](double x) { return x == 0.0; }) &&
      linesAtRest(lines, lineCount)) {
    passLines(lines, lineCount, lengths, end - begin);
    std::fill(io + begin, io + end, 0.0);
    return;
  }

  double in[kBlockFrames];
  double out[kBlockFrames];
  for (int s = begin; s < end; ++s) {
    const double x = io[s];
    in[s] = x * inputGain * inputGain;
    out[s] = x * dry;
  }

  int i = 0;
  for (; lineCount - i > 4; i += 4) {
    runDelayLines<4, false>(lines + i, lengths + i, begin, end, offset, in, out, feedback,
                            damping, io);
  }
  DelayLine* rest = lines + i;
  const std::uint16_t* restLengths = lengths + i;
  switch (lineCount - i) {
    case 4:
      runDelayLines<4, true>(rest, restLengths, begin, end, offset, in, out, feedback, damping, io);
      break;
    case 3:
      runDelayLines<3, true>(rest, restLengths, begin, end, offset, in, out, feedback, damping, io);
      break;
    case 2:
      runDelayLines<2, true>(rest, restLengths, begin, end, offset, in, out, feedback, damping, io);
      break;
    case 1:
      runDelayLines<1, true>(rest, restLengths, begin, end, offset, in, out, feedback, damping, io);
      break;
    default:
      runDelayFilter(*rest, begin, end, out, io);
      break;
  }
}

// --- StackOp ---------------------------------------------------------------------------------------
void stackOp(UnitContext& c) {
  Block* t = c.stack + c.depth;   // t[-1] is the top entry
  const int begin = c.begin;
  const int end = c.end;
  switch (c.params[0]) {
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
  const double amount = 2.0 * scaled(c.params[0]) - 1.0;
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
  const double mainGain = scaled(c.params[0]);
  const double sendGain = scaled(c.params[1]);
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
  const bool mains = c.params[0] == kSumMain;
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
  table[kUnitEnvelope] = envelope;
  table[kUnitOscillator] = oscillator;
  table[kUnitFilter] = filter;
  table[kUnitHoldShaper] = holdShaper;
  table[kUnitDelay] = delay;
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

bool delayAtRest(const UnitContext& delay) {
  const std::uint8_t* p = delay.params;
  const int lineCount = p[7];
  if (lineCount < 1 || p[4] != 0 || p[5] != 0) return false;
  const float phaseWord = delay.delayLines[0].modulationPhase;
  if (static_cast<float>(wrapPhase(phaseWord)) != phaseWord) return false;
  return linesAtRest(delay.delayLines, lineCount);
}

void passDelayAtRest(UnitContext& delay, int frames) {
  passLines(delay.delayLines, delay.params[7], delay.synth->delayLengths + delay.params[6], frames);
}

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
      return params[0] < std::size(kEffects) ? kEffects[params[0]] : StackEffect{};
    }
    default: return {};
  }
}

std::int32_t envelopeState(const float* slot) { return std::bit_cast<std::int32_t>(slot[0]); }

}  // namespace synth

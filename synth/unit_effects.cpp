// The units that work on the value on top of the stack: the state-variable filter, the hold
// shaper and the delay bank with its output filter. Each computes samples [begin, end) of a
// block; the arithmetic of every sample is exactly that of a unit run once per sample.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

#include "synth/units.h"
#include "synth/units_internal.h"

namespace synth {
namespace {

constexpr double kModulationScale = 1024.0;   // Delay: modulation rate divisor, depth factor
constexpr double kDelayFilterCoefficient = 0.99609375;   // 255/256, the output's DC blocker

}  // namespace

// --- Filter: two-integrator state-variable filter on the top value ---------------------------------
void unit::filter(UnitContext& c) {
  const int stop = audibleEnd(c);
  if (c.begin >= stop) return;   // silent voice: the input stays on the stack
  const std::uint8_t* p = c.params;
  float* w = c.slot;
  double* io = c.stack[c.depth - 1];
  const double cutoff = scaled(p[FilterParam::kCutoff]);
  const double damping = scaled(p[FilterParam::kDamping]);
  const std::uint8_t outputs = p[FilterParam::kOutputs];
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
void unit::holdShaper(UnitContext& c) {
  const int stop = audibleEnd(c);
  if (c.begin >= stop) return;
  const std::uint8_t* p = c.params;
  float* w = c.slot;
  double* io = c.stack[c.depth - 1];
  const double drive = scaled(p[HoldShaperParam::kDrive]);
  const double resample = scaled(p[HoldShaperParam::kResample]);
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

namespace {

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

}  // namespace

void unit::delay(UnitContext& c) {
  const std::uint8_t* p = c.params;
  DelayLine* lines = c.delayLines;
  const int lineCount = p[DelayParam::kLineCount];
  const std::uint16_t* lengths = c.synth->delayLengths + p[DelayParam::kFirstLength];
  double* io = c.stack[c.depth - 1];
  const int begin = c.begin;
  const int end = c.end;

  const double inputGain = scaled(p[DelayParam::kInputGain]);
  const double dry = scaled(p[DelayParam::kDry]);
  const double feedback = scaled(p[DelayParam::kFeedback]);
  const double damping = scaled(p[DelayParam::kDamping]);
  double modRate = scaled(p[DelayParam::kModRate]);
  modRate *= modRate;
  modRate *= modRate;
  const double phaseStep = modRate / kModulationScale;
  double depth = scaled(p[DelayParam::kModDepth]);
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

bool delayAtRest(const UnitContext& delay) {
  const std::uint8_t* p = delay.params;
  const int lineCount = p[DelayParam::kLineCount];
  if (lineCount < 1 || p[DelayParam::kModRate] != 0 || p[DelayParam::kModDepth] != 0) {
    return false;
  }
  const float phaseWord = delay.delayLines[0].modulationPhase;
  if (static_cast<float>(wrapPhase(phaseWord)) != phaseWord) return false;
  return linesAtRest(delay.delayLines, lineCount);
}

void passDelayAtRest(UnitContext& delay, int frames) {
  passLines(delay.delayLines, delay.params[DelayParam::kLineCount],
            delay.synth->delayLengths + delay.params[DelayParam::kFirstLength], frames);
}

}  // namespace synth

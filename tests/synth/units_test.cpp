// The units and the functions they share: shaper, clip, wrap, pitch, waveforms, noise, the hold
// shaper's sampling, the filter, a delay line, the stack operations, VoiceSum and Output, and
// ModStore into earlier and later units.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "synth/units.h"
#include "tests/synth/song_builder.h"

namespace {

using synth_test::Program;
using synth_test::SongBuilder;

constexpr int kNote = 60;

// --- Shared functions -------------------------------------------------------------------------

TEST(SharedFunctions, ClipLimitsToPlusMinusOne) {
  const double cases[][2] = {{0.25, 0.25}, {-0.75, -0.75}, {1.0, 1.0}, {1.5, 1.0},
                             {-1.0, -1.0}, {-7.0, -1.0},  {0.0, 0.0}};
  for (const auto& c : cases) EXPECT_EQ(synth::clip(c[0]), c[1]) << c[0];
}

TEST(SharedFunctions, ShapeKeepsZeroAndTheEndsAndBendsByDrive) {
  for (int byte = 8; byte <= 124; byte += 4) {
    const double drive = byte / 128.0;
    SCOPED_TRACE(testing::Message() << "drive byte " << byte);
    EXPECT_EQ(synth::shape(0.0, drive), 0.0);
    EXPECT_NEAR(synth::shape(1.0, drive), 1.0, 1e-15);
    EXPECT_NEAR(synth::shape(-1.0, drive), -1.0, 1e-15);
    EXPECT_NEAR(synth::shape(3.0, drive), 1.0, 1e-15) << "the input is clipped first";
  }
  // Drive 0.5 is the plain clip; above it saturates, below it softens.
  for (double x : {-2.0, -0.6, -0.1, 0.3, 0.9, 4.0}) EXPECT_EQ(synth::shape(x, 0.5), synth::clip(x));
  EXPECT_GT(synth::shape(0.5, 0.75), 0.5);
  EXPECT_LT(synth::shape(0.5, 0.25), 0.5);
  EXPECT_DOUBLE_EQ(synth::shape(0.5, 0.75), 0.75 * 0.5 / (0.25 + 0.5 * 0.5));
}

TEST(SharedFunctions, WrapGivesTheFractionalPartAboveMinusOne) {
  const double cases[][2] = {{0.25, 0.25}, {1.25, 0.25}, {1.0, 0.0},    {-0.25, 0.75},
                             {0.0, 0.0},   {2.5, 0.5},   {-0.75, 0.25}, {7.125, 0.125}};
  for (const auto& c : cases) EXPECT_EQ(synth::wrap(c[0]), c[1]) << c[0];
}

TEST(SharedFunctions, EnvelopeRateHalvesEveryFiveAndAThirdBytes) {
  EXPECT_EQ(synth::envelopeRate(0), 1.0);
  EXPECT_EQ(synth::envelopeRate(64), 1.0 / 4096);
  EXPECT_EQ(synth::envelopeRate(128), std::ldexp(1.0, -24));
  EXPECT_EQ(synth::envelopeRate(32), 1.0 / 64);
}

// --- Oscillator -------------------------------------------------------------------------------

TEST(Oscillator, NoteEightyOneSoundsAt440Hertz) {
  const double increment = synth::oscillatorIncrement(81, false);
  EXPECT_NEAR(increment, 0.0099773, 5e-8);
  EXPECT_NEAR(increment * synth::kSampleRate, 440.0, 0.01);
  EXPECT_NEAR(synth::oscillatorIncrement(69, false) * synth::kSampleRate, 220.0, 0.01);
  // An Lfo ignores the note: pitch 0 is one cycle per beat at 130 beats per minute.
  EXPECT_NEAR(synth::oscillatorIncrement(0, true) * synth::kSampleRate, 130.0 / 60, 0.001);

  // Through the engine: transpose and detune at byte 64 play the note itself.
  Program program{{synth::kUnitEnvelope, synth::kUnitOscillator, synth::kUnitStackOp,
                   synth::kUnitStackOp},
                  {0, 0, 128, 0, 128, 64, 64, 0, 64, 64, 128, synth::kSine, synth::kDrop,
                   synth::kDrop}};
  SongBuilder builder;
  builder.program(0, program).rows(0, 0, {81});
  synth::SynthOptions options;
  options.blockFrames = 1;
  synth::Synth synth(builder.song(), options);
  float frame[2];
  synth.render(frame, 1);
  const float* oscillatorSlot = synth.voice(0).workspace + synth::kSlotWords;
  EXPECT_EQ(oscillatorSlot[0], static_cast<float>(increment));
  synth.render(frame, 1);
  EXPECT_FLOAT_EQ(oscillatorSlot[0], static_cast<float>(increment) + increment);
}

struct WaveCase {
  std::uint8_t flags;
  std::uint8_t width;
  std::uint8_t note;
  std::uint8_t drive = 64;
};

TEST(Oscillator, FollowsItsPhaseThroughEveryWaveform) {
  // A model of the oscillator, written out step by step: the float phase word steps by the
  // increment, the waveform is read at the phase plus the phase byte and shaped by the drive.
  const WaveCase cases[] = {
      {synth::kSine, 64, 81},          {synth::kRamp, 64, 60},  {synth::kRamp, 0, 60},
      {synth::kRamp, 128, 72},         {synth::kRamp, 40, 93},  {synth::kRamp, 100, 50},
      {synth::kPulse, 48, 60},         {synth::kPulse, 128, 60},
      {synth::kSine | synth::kLfo, 64, 30}, {synth::kRamp | synth::kLfo, 64, 90},
      {synth::kSine, 64, 81, 100},     {synth::kRamp, 40, 60, 20},  {synth::kPulse, 64, 60, 90},
  };
  constexpr int kPhaseByte = 16;
  constexpr std::uint32_t kFrames = 300;
  for (const WaveCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "flags " << int{c.flags} << ", width " << int{c.width}
                                    << ", note " << int{c.note});
    const bool lfo = (c.flags & synth::kLfo) != 0;
    // Lfo: transpose 100 (36 semitones up) so that the shape shows within a few hundred samples.
    const std::uint8_t transpose = lfo ? 100 : 64;
    Program program{{synth::kUnitEnvelope, synth::kUnitOscillator, synth::kUnitStackOp,
                     synth::kUnitSplit, synth::kUnitOutput},
                    {0, 0, 128, 0, 128, transpose, 64, kPhaseByte, c.width, c.drive, 128, c.flags,
                     synth::kMultiply, 128, 0}};
    SongBuilder builder;
    builder.program(0, program).rows(0, 0, {c.note});
    const std::vector<float> frames = synth_test::renderFrames(builder.song(), kFrames);

    const double pitch = (transpose / 128.0 - 0.5) * 128 + (lfo ? 0 : c.note);
    const double increment = synth::oscillatorIncrement(pitch, lfo);
    const double width = c.width / 128.0;
    float phaseWord = 0.0f;
    for (std::uint32_t s = 0; s < kFrames; ++s) {
      const double phase = synth::wrap(phaseWord + increment);
      phaseWord = static_cast<float>(phase);
      const double phi = synth::wrap(phase + kPhaseByte / 128.0);
      const double value = synth::shape(synth::waveform(c.flags, phi, width), c.drive / 128.0);
      ASSERT_EQ(frames[2 * s], static_cast<float>(0.5 * value)) << "sample " << s;
    }
  }
}

TEST(Oscillator, RampAndPulseTakeTheRisingBranchAtThePulseWidth) {
  for (double width : {0.0, 0.125, 0.25, 0.5, 0.75, 1.0}) {
    SCOPED_TRACE(testing::Message() << "pulse width " << width);
    EXPECT_EQ(synth::waveform(synth::kRamp, width, width), 1.0);
    EXPECT_EQ(synth::waveform(synth::kPulse, width, width), 1.0);
    if (width < 1.0) {
      const double after = width + 1.0 / 1024;
      EXPECT_EQ(synth::waveform(synth::kPulse, after, width), -1.0);
      EXPECT_LT(synth::waveform(synth::kRamp, after, width), 1.0);
    }
  }
  EXPECT_EQ(synth::waveform(synth::kRamp, 0.0, 0.5), -1.0);
  EXPECT_EQ(synth::waveform(synth::kRamp, 0.75, 0.5), 0.0);
  EXPECT_EQ(synth::waveform(synth::kRamp, 0.5, 1.0), 0.0) << "width 1: a rising saw";
  EXPECT_NEAR(synth::waveform(synth::kSine, 0.25, 0.5), 1.0, 1e-15);
}

TEST(Oscillator, NoiseStepsTheSharedSeedAndStaysInsideOne) {
  std::int32_t seed = 1;
  EXPECT_EQ(synth::nextNoise(seed), 16007 / -2147483648.0);
  EXPECT_EQ(seed, 16007);
  EXPECT_EQ(synth::nextNoise(seed), 256224049 / -2147483648.0);
  for (int i = 0; i < 100000; ++i) {
    const double value = synth::nextNoise(seed);
    ASSERT_TRUE(seed & 1);
    ASSERT_GT(value, -1.0);
    ASSERT_LT(value, 1.0);
  }
}

// --- Units through the engine -----------------------------------------------------------------

// Track 0 plays `note` from row 0 with the given units between an Envelope and Split, Output
// (main gain 1); returns the left channel of the first frames. Unit numbers in ModStore targets
// count the Envelope as unit 0.
std::vector<float> renderUnits(std::vector<std::uint8_t> envelope, Program middle,
                               std::uint32_t frames, int blockFrames = synth::kBlockFrames,
                               std::vector<std::uint16_t> delayLengths = {1}) {
  Program program{{synth::kUnitEnvelope}, envelope};
  program.codes.insert(program.codes.end(), middle.codes.begin(), middle.codes.end());
  program.params.insert(program.params.end(), middle.params.begin(), middle.params.end());
  program.codes.insert(program.codes.end(), {synth::kUnitSplit, synth::kUnitOutput});
  program.params.insert(program.params.end(), {128, 0});
  SongBuilder builder;
  builder.program(0, program).delayLengths(delayLengths).rows(0, 0, {kNote});
  const std::vector<float> stereo = synth_test::renderFrames(builder.song(), frames, blockFrames);
  std::vector<float> left(frames);
  for (std::uint32_t i = 0; i < frames; ++i) left[i] = stereo[2 * i];
  return left;
}

// An envelope rising by 2^-18 per sample: sample n (from 1) carries n * 2^-18.
const std::vector<std::uint8_t> kRisingEnvelope = {96, 0, 128, 0, 128};
double rising(int sample) { return std::ldexp(sample, -18); }

TEST(HoldShaper, ResampleHalfShapesSamplesOneFourEightTwelve) {
  const std::vector<float> left =
      renderUnits(kRisingEnvelope, {{synth::kUnitHoldShaper}, {64, 64}}, 40, 1);
  int lastShaped = 0;
  for (int n = 1; n <= 40; ++n) {
    if (n == 1 || n % 4 == 0) lastShaped = n;
    EXPECT_EQ(left[n - 1], static_cast<float>(0.5 * rising(lastShaped))) << "sample " << n;
  }
}

TEST(HoldShaper, FullResampleShapesEverySample) {
  const std::vector<float> left =
      renderUnits(kRisingEnvelope, {{synth::kUnitHoldShaper}, {64, 128}}, 20);
  for (int n = 1; n <= 20; ++n) EXPECT_EQ(left[n - 1], static_cast<float>(0.5 * rising(n)));
}

TEST(Filter, FirstHighOutputAfterANoteOnIsTheInput) {
  for (std::uint8_t cutoff : {16, 64, 100}) {
    const std::vector<float> left = renderUnits(
        synth_test::steadyEnvelope(96), {{synth::kUnitFilter}, {cutoff, 64, synth::kHigh}}, 2);
    EXPECT_EQ(left[0], 0.375f) << "cutoff byte " << int{cutoff};
    EXPECT_LT(left[1], 0.375f) << "the low-pass part starts taking its share";
  }
}

TEST(Delay, OneLineWithoutOffsetEchoesTheInputExactlyItsLengthLater) {
  constexpr int kLength = 37;
  // Input n / 4096 in sample n. inputGain 96 (0.75, squared 0.5625), dry 32 (0.25), no
  // feedback, no damping, no modulation.
  const std::vector<float> left =
      renderUnits({64, 0, 128, 0, 128}, {{synth::kUnitDelay}, {96, 32, 0, 0, 0, 0, 0, 1}}, 200,
                  synth::kBlockFrames, {kLength});
  const auto input = [](int n) { return n / 4096.0; };
  double previousOut = 0.0;
  double y = 0.0;
  for (int n = 1; n <= 200; ++n) {
    const double out = 0.25 * input(n) + (n > kLength ? 0.5625 * input(n - kLength) : 0.0);
    y = out - previousOut + 0.99609375 * y;
    previousOut = out;
    // One sample more or less of delay would be off by 0.5625 / 4096 / 2.
    ASSERT_NEAR(left[n - 1], 0.5 * y, 2e-6) << "sample " << n;
  }
}

TEST(ModStore, TakesEffectInTheSameSampleForALaterUnitAndTheNextForAnEarlierOne) {
  // Envelope A pushes 0.5 in every sample; a ModStore copies it into the gain word of Envelope B,
  // whose own gain is 0; the two are added, split and output, so a frame is (a + b) / 2.
  const std::vector<std::uint8_t> a = synth_test::steadyEnvelope(64);
  const std::vector<std::uint8_t> b = synth_test::steadyEnvelope(0);
  // Later: A (unit 0), ModStore to unit 2's gain word, B (unit 2), Add.
  Program later{{synth::kUnitModStore, synth::kUnitEnvelope, synth::kUnitStackOp}, {128, 18}};
  later.params.insert(later.params.end(), b.begin(), b.end());
  later.params.push_back(synth::kAdd);
  // Earlier: B (unit 0), A (unit 1), ModStore to unit 0's gain word, Add.
  Program earlier{{synth::kUnitEnvelope, synth::kUnitModStore, synth::kUnitStackOp}, a};
  earlier.params.insert(earlier.params.end(), {128, 2, synth::kAdd});
  for (int blockFrames : {1, synth::kBlockFrames}) {
    SCOPED_TRACE(testing::Message() << "blocks of " << blockFrames);
    const std::vector<float> sameSample = renderUnits(a, later, 3, blockFrames);
    EXPECT_EQ(sameSample, (std::vector<float>{0.5f, 0.5f, 0.5f}));
    const std::vector<float> nextSample = renderUnits(b, earlier, 3, blockFrames);
    EXPECT_EQ(nextSample, (std::vector<float>{0.25f, 0.5f, 0.5f}));
  }
}

TEST(ModStore, AmountScalesFromMinusOneToOne) {
  const std::vector<std::uint8_t> b = synth_test::steadyEnvelope(0);
  // Envelope 0.5, ModStore to unit 2's gain, Envelope B pushes that gain, Drop the 0.5.
  for (const auto& [amount, expected] : {std::pair<std::uint8_t, float>{128, 0.25f},
                                         {64, 0.0f}, {0, -0.25f}, {96, 0.125f}}) {
    Program program{{synth::kUnitModStore, synth::kUnitEnvelope, synth::kUnitStackOp,
                     synth::kUnitStackOp},
                    {amount, 18}};
    program.params.insert(program.params.end(), b.begin(), b.end());
    program.params.insert(program.params.end(), {synth::kSwap, synth::kDrop});
    EXPECT_EQ(renderUnits(synth_test::steadyEnvelope(64), program, 1)[0], expected)
        << "amount byte " << int{amount};
  }
}

// --- Units called directly --------------------------------------------------------------------

// A stack of single-sample entries and the state a unit may touch.
struct DirectUnit {
  synth::SynthState state;
  synth::Block stack[12] = {};
  static constexpr int kFloor = 4;

  synth::UnitContext context(std::uint8_t code, const std::uint8_t* params, int depth) {
    synth::UnitContext c;
    c.code = code;
    c.params = params;
    c.voice = &state.voices[0];
    c.voiceBlock = &state.blocks[0];
    c.slot = state.voices[0].workspace;
    c.synth = &state;
    c.stack = stack + kFloor;
    c.depth = depth;
    c.begin = 0;
    c.end = 1;
    return c;
  }
  // Entries from the top down.
  void set(const std::vector<double>& fromTop) {
    for (std::size_t i = 0; i < fromTop.size(); ++i) stack[kFloor + fromTop.size() - 1 - i][0] = fromTop[i];
  }
  std::vector<double> get(int depth) const {
    std::vector<double> fromTop;
    for (int i = depth - 1; i >= 0; --i) fromTop.push_back(stack[kFloor + i][0]);
    return fromTop;
  }
};

struct StackCase {
  std::uint8_t operation;
  std::vector<double> before;   // from the top
  std::vector<double> after;
};

TEST(StackOp, EveryOperationWorksFromTheTop) {
  const StackCase cases[] = {
      {synth::kDrop, {1, 2, 3}, {2, 3}},
      {synth::kAdd, {1, 2, 3}, {3, 3}},
      {synth::kMultiply, {4, 2, 3}, {8, 3}},
      {synth::kDuplicate, {5, 2}, {5, 5, 2}},
      {synth::kSwap, {1, 2, 3}, {2, 1, 3}},
      {synth::kAddKeep, {1, 2, 3}, {3, 2, 3}},
      {synth::kMultiplyKeep, {4, 2, 3}, {8, 2, 3}},
      {synth::kAddPairs, {1, 2, 10, 20, 7}, {11, 22, 7}},
  };
  for (const StackCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "operation " << int{c.operation});
    DirectUnit unit;
    unit.set(c.before);
    synth::UnitContext context =
        unit.context(synth::kUnitStackOp, &c.operation, static_cast<int>(c.before.size()));
    synth::unitTable[synth::kUnitStackOp](context);
    const synth::StackEffect effect = synth::stackEffect(synth::kUnitStackOp, &c.operation);
    EXPECT_EQ(unit.get(static_cast<int>(c.before.size()) - effect.pops + effect.pushes), c.after);
  }
}

TEST(VoiceSumAndOutput, TheLeftValueTravelsOnTop) {
  DirectUnit unit;
  for (int track = 0; track < synth::kTrackCount; ++track) {
    unit.state.blocks[track].main[0][0] = 1.0f;           // left
    unit.state.blocks[track].main[1][0] = 2.0f;           // right
    unit.state.blocks[track].send[0][0] = 0.25f * track;
    unit.state.blocks[track].send[1][0] = 0.5f;
  }
  unit.state.blocks[synth::kGlobalVoice].main[0][0] = 100.0f;   // never summed
  const std::uint8_t mains = synth::kSumMain;
  synth::UnitContext sum = unit.context(synth::kUnitVoiceSum, &mains, 0);
  synth::unitTable[synth::kUnitVoiceSum](sum);
  EXPECT_EQ(unit.get(2), (std::vector<double>{13.0, 26.0}));

  const std::uint8_t sends = synth::kSumSend;
  sum = unit.context(synth::kUnitVoiceSum, &sends, 2);
  synth::unitTable[synth::kUnitVoiceSum](sum);
  EXPECT_EQ(unit.get(4), (std::vector<double>{19.5, 6.5, 13.0, 26.0}));

  unit.state.mixedTracks = 1u << 3;   // one track alone, as a stem hears it
  sum = unit.context(synth::kUnitVoiceSum, &sends, 0);
  synth::unitTable[synth::kUnitVoiceSum](sum);
  EXPECT_EQ(unit.get(2), (std::vector<double>{0.75, 0.5}));

  // Output takes the top as left: main gain 0.5, send gain 0.25.
  const std::uint8_t gains[] = {64, 32};
  unit.set({3.0, 5.0});
  synth::UnitContext output = unit.context(synth::kUnitOutput, gains, 2);
  synth::unitTable[synth::kUnitOutput](output);
  EXPECT_EQ(unit.state.blocks[0].main[0][0], 1.5f);
  EXPECT_EQ(unit.state.blocks[0].main[1][0], 2.5f);
  EXPECT_EQ(unit.state.blocks[0].send[0][0], 0.75f);
  EXPECT_EQ(unit.state.blocks[0].send[1][0], 1.25f);
}

TEST(Split, PushesHalfTheInputTwice) {
  DirectUnit unit;
  unit.set({3.0, 9.0});
  synth::UnitContext context = unit.context(synth::kUnitSplit, nullptr, 2);
  synth::unitTable[synth::kUnitSplit](context);
  EXPECT_EQ(unit.get(3), (std::vector<double>{1.5, 1.5, 9.0}));
}

}  // namespace

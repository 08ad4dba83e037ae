// Envelope timing through the engine: attack, decay to sustain, release to Finished and the
// silencing of the voice that follows.
#include <gtest/gtest.h>

#include "synth/units.h"
#include "tests/synth/song_builder.h"

namespace {

using synth_test::Program;
using synth_test::SongBuilder;

constexpr int kNote = 60;
constexpr std::uint32_t kTick = synth::kSamplesPerTick;

// Track 0: one Envelope with the given bytes, split to the main pair at full level.
SongBuilder envelopeSong(std::vector<std::uint8_t> envelope) {
  Program program{{synth::kUnitEnvelope, synth::kUnitSplit, synth::kUnitOutput}, envelope};
  program.params.insert(program.params.end(), {128, 0});
  SongBuilder builder;
  builder.program(0, program);
  return builder;
}

// Steps a song sample by sample and lets a test look at track 0's voice after each sample.
class Stepper {
 public:
  explicit Stepper(const synth::Song& song) : synth_(song, options()) {}
  void step(std::uint32_t samples = 1) {
    for (std::uint32_t i = 0; i < samples; ++i) synth_.render(frame_, 1);
  }
  const synth::VoiceState& voice() const { return synth_.voice(0); }
  std::int32_t state() const { return synth::envelopeState(voice().workspace); }
  float level() const { return voice().workspace[1]; }
  float left() const { return frame_[0]; }

 private:
  static synth::SynthOptions options() {
    synth::SynthOptions options;
    options.blockFrames = 1;
    return options;
  }
  synth::Synth synth_;
  float frame_[2] = {};
};

struct AttackCase {
  std::uint8_t attack;
  std::uint32_t samplesToFull;
};

TEST(Envelope, AttackReachesFullLevelInTwoToThePowerOfItsByte) {
  const AttackCase cases[] = {{0, 1}, {32, 64}, {48, 512}, {64, 4096}};
  for (const AttackCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "attack byte " << int{c.attack});
    SongBuilder builder = envelopeSong({c.attack, 64, 64, 64, 128});
    builder.rows(0, 0, {kNote});
    Stepper stepper(builder.song());
    if (c.samplesToFull > 1) {
      stepper.step(c.samplesToFull - 1);
      EXPECT_EQ(stepper.state(), synth::kAttack);
      EXPECT_LT(stepper.level(), 1.0f);
      EXPECT_FLOAT_EQ(stepper.level(), (c.samplesToFull - 1.0f) / c.samplesToFull);
    }
    stepper.step();
    EXPECT_EQ(stepper.state(), synth::kDecay);
    EXPECT_EQ(stepper.level(), 1.0f);
  }
}

TEST(Envelope, FullSustainEndsTheDecayAtOnceAndHoldsTheLevel) {
  SongBuilder builder = envelopeSong({0, 64, 128, 64, 128});
  builder.rows(0, 0, {kNote});
  Stepper stepper(builder.song());
  stepper.step(2);
  EXPECT_EQ(stepper.state(), synth::kSustain);
  EXPECT_EQ(stepper.level(), 1.0f);
  stepper.step(3 * kTick);
  EXPECT_EQ(stepper.state(), synth::kSustain);
  EXPECT_EQ(stepper.level(), 1.0f);
  EXPECT_EQ(stepper.left(), 0.5f);   // level 1 split in two
}

TEST(Envelope, ZeroSustainDecaysToSilenceButKeepsTheVoiceSounding) {
  SongBuilder builder = envelopeSong({0, 32, 0, 64, 128});   // decay: 64 samples from 1 to 0
  builder.rows(0, 0, {kNote});
  Stepper stepper(builder.song());
  stepper.step(64);
  EXPECT_EQ(stepper.state(), synth::kDecay);
  EXPECT_GT(stepper.level(), 0.0f);
  stepper.step();
  EXPECT_EQ(stepper.state(), synth::kSustain);
  EXPECT_EQ(stepper.level(), 0.0f);
  stepper.step(2 * kTick);
  EXPECT_EQ(stepper.voice().note, kNote);
  EXPECT_EQ(stepper.voice().release, 0u);
}

struct ReleaseCase {
  std::uint8_t release;
  std::uint32_t samplesToSilence;   // counted from the first sample of the note-off row
};

TEST(Envelope, ReleaseEndsInFinishedAndTheVoiceFallsSilent) {
  const ReleaseCase cases[] = {{0, 1}, {32, 64}, {64, 4096}};
  for (const ReleaseCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "release byte " << int{c.release});
    SongBuilder builder = envelopeSong({0, 0, 128, c.release, 128});
    builder.rows(0, 0, {kNote, synth::kRowNoteOff});
    Stepper stepper(builder.song());
    stepper.step(kTick);   // the whole first row at full level
    EXPECT_EQ(stepper.left(), 0.5f);
    if (c.samplesToSilence > 1) {
      stepper.step(c.samplesToSilence - 1);
      EXPECT_EQ(stepper.state(), synth::kRelease);
      EXPECT_FLOAT_EQ(stepper.level(), 1.0f / c.samplesToSilence);
      EXPECT_EQ(stepper.voice().note, kNote);
    }
    stepper.step();
    EXPECT_EQ(stepper.state(), synth::kFinished);
    EXPECT_EQ(stepper.level(), 0.0f);
    EXPECT_EQ(stepper.voice().note, 0) << "the silencing check ends the note";
    EXPECT_EQ(stepper.left(), 0.0f);
    // Silent from now on: the envelope pushes 0 and keeps its state.
    stepper.step(kTick);
    EXPECT_EQ(stepper.state(), synth::kFinished);
    EXPECT_EQ(stepper.left(), 0.0f);
  }
}

TEST(Envelope, ANoteOnRestartsFromLevelZeroWhileTheDelayLinesRingOn) {
  // A rising envelope into a 5,000-sample line, nothing dry: what comes out in the first sample
  // of row 1 is the line's echo of row 0, which a note-on must not clear.
  Program program{{synth::kUnitEnvelope, synth::kUnitDelay, synth::kUnitSplit, synth::kUnitOutput},
                  {64, 0, 128, 0, 128, 128, 0, 0, 0, 0, 0, 0, 1, 128, 0}};
  SongBuilder builder;
  builder.program(0, program).delayLengths({5000}).rows(0, 0, {kNote, kNote + 1});
  Stepper stepper(builder.song());
  stepper.step(kTick + 1);
  EXPECT_EQ(stepper.voice().note, kNote + 1);
  EXPECT_EQ(stepper.state(), synth::kAttack);
  EXPECT_FLOAT_EQ(stepper.level(), 1.0f / 4096);
  EXPECT_GT(stepper.left(), 0.001f) << "the echo of the first note";
}

}  // namespace

// The engine: row values, the song's exact length and the clip of the final frame, the order in
// which noise oscillators share the seed, and block rendering against rendering sample by sample.
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "synth/song_check.h"
#include "synth/units.h"
#include "tests/synth/song_builder.h"

namespace {

using synth_test::Program;
using synth_test::SongBuilder;

constexpr std::uint32_t kTick = synth::kSamplesPerTick;

synth::SynthOptions sampleBySample() {
  synth::SynthOptions options;
  options.blockFrames = 1;
  return options;
}

struct RowCase {
  std::uint8_t value;
  bool startsNote;
  bool releases;
};

TEST(RowFetch, HoldNoteOffAndNoteOnValues) {
  const RowCase cases[] = {
      {synth::kRowHold, false, false}, {0, false, true},    {2, true, false},
      {64, true, false},               {127, true, false},  {128, false, true},
      {200, false, true},              {255, false, true},
  };
  constexpr int kFirstNote = 60;
  for (const RowCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "row value " << int{c.value});
    // Attack 2^-18 per sample, release 2^-12 per sample.
    Program program{{synth::kUnitEnvelope, synth::kUnitStackOp}, {96, 0, 128, 64, 128, synth::kDrop}};
    SongBuilder builder;
    builder.program(0, program).rows(0, 0, {kFirstNote, c.value});
    builder.rows(1, 0, {synth::kRowNoteOff, synth::kRowHold});   // a track that never plays
    synth::Synth synth(builder.song(), sampleBySample());
    std::vector<float> frames(2 * (kTick + 1));
    synth.render(frames.data(), kTick + 1);   // the first sample of row 1

    const synth::VoiceState& voice = synth.voice(0);
    const float level = voice.workspace[1];
    if (c.startsNote) {
      EXPECT_EQ(voice.note, c.value);
      EXPECT_EQ(voice.release, 0u);
      EXPECT_EQ(level, std::ldexp(1.0f, -18)) << "the envelope starts again from 0";
    } else if (c.releases) {
      EXPECT_EQ(voice.note, kFirstNote);
      EXPECT_NE(voice.release, 0u);
      EXPECT_EQ(synth::envelopeState(voice.workspace), synth::kRelease);
      EXPECT_EQ(level, std::ldexp(static_cast<float>(kTick), -18) - 1.0f / 4096);
    } else {
      EXPECT_EQ(voice.note, kFirstNote);
      EXPECT_EQ(voice.release, 0u);
      EXPECT_EQ(level, std::ldexp(kTick + 1.0f, -18));
    }
    EXPECT_EQ(synth.voice(1).note, 0);
    EXPECT_EQ(synth.voice(1).release, 1u) << "a note-off on a silent track only counts";
    EXPECT_EQ(synth.voice(synth::kGlobalVoice).note, synth::kGlobalNote);
  }
}

TEST(Render, WritesExactlyTheSongsFramesClippedToOne) {
  // Track 0: a pulse at full level for the whole song; both Outputs nearly double it.
  Program loud{{synth::kUnitEnvelope, synth::kUnitOscillator, synth::kUnitStackOp,
                synth::kUnitSplit, synth::kUnitOutput},
               {0, 0, 128, 0, 128, 64, 64, 0, 64, 64, 128, synth::kPulse, synth::kMultiply, 255, 0}};
  SongBuilder builder;
  builder.program(0, loud).rows(0, 0, {48});
  builder.program(synth::kGlobalVoice, {{synth::kUnitVoiceSum, synth::kUnitOutput},
                                        {synth::kSumMain, 255, 0}});
  constexpr float kUntouched = 7.0f;
  constexpr std::size_t kGuard = 16;
  std::vector<float> buffer(synth::kSongFloats + kGuard, kUntouched);
  synth::RenderProgress progress;
  synth::renderSong(builder.song(), buffer.data(), progress);

  EXPECT_EQ(progress.framesWritten.load(), synth::kSongFrames);
  for (std::size_t i = synth::kSongFloats; i < buffer.size(); ++i) {
    ASSERT_EQ(buffer[i], kUntouched) << "float " << i << " lies beyond the song";
  }
  std::uint64_t plusOne = 0;
  std::uint64_t minusOne = 0;
  for (std::size_t i = 0; i < synth::kSongFloats; ++i) {
    ASSERT_LE(std::fabs(buffer[i]), 1.0f) << "float " << i;
    plusOne += buffer[i] == 1.0f;
    minusOne += buffer[i] == -1.0f;
  }
  EXPECT_EQ(plusOne + minusOne, synth::kSongFloats) << "every sample of the pulse is clipped";
  EXPECT_GT(plusOne, 0u);
  EXPECT_GT(minusOne, 0u);
}

TEST(Render, StopsAtTheEndAndWhenAskedTo) {
  SongBuilder builder;
  synth::Synth synth(builder.song());
  std::vector<float> tail(2 * 100);
  // Skip to the last tick, then ask for more than is left.
  std::vector<float> tick(2 * kTick);
  for (int t = 0; t < synth::kTickCount - 1; ++t) synth.render(tick.data(), kTick);
  EXPECT_EQ(synth.render(tick.data(), kTick - 10), kTick - 10);
  EXPECT_EQ(synth.render(tail.data(), 100), 10u);
  EXPECT_EQ(synth.render(tail.data(), 100), 0u);
  EXPECT_EQ(synth.framesRendered(), synth::kSongFrames);

  synth::RenderProgress stopped;
  stopped.stopRequested = true;
  synth::renderSong(builder.song(), tick.data(), stopped);
  EXPECT_EQ(stopped.framesWritten.load(), 0u);
}

// Two tracks of plain noise at half level: their frames show which values of the shared seed
// each one took.
struct NoiseCase {
  bool firstTrackPlays;
};

TEST(Noise, OscillatorsTakeTheSharedSequenceSampleBySampleInTrackOrder) {
  Program noise{{synth::kUnitEnvelope, synth::kUnitOscillator, synth::kUnitStackOp,
                 synth::kUnitSplit, synth::kUnitOutput},
                {0, 0, 128, 0, 128, 64, 64, 0, 64, 64, 128, synth::kNoise, synth::kMultiply, 128, 0}};
  constexpr std::uint32_t kFrames = 3 * synth::kBlockFrames + 5;
  for (const bool firstTrackPlays : {true, false}) {
    SCOPED_TRACE(testing::Message() << "first track plays: " << firstTrackPlays);
    SongBuilder builder;
    builder.program(0, noise).program(1, noise).rows(1, 0, {50});
    if (firstTrackPlays) builder.rows(0, 0, {50});
    std::vector<double> sequence;
    std::int32_t seed = 1;
    for (std::uint32_t i = 0; i < 2 * kFrames; ++i) sequence.push_back(synth::nextNoise(seed));

    for (int track = 0; track < 2; ++track) {
      synth::SynthOptions options;
      options.mixedTracks = 1u << track;
      synth::Synth synth(builder.song(), options);
      std::vector<float> frames(2 * kFrames);
      synth.render(frames.data(), kFrames);
      for (std::uint32_t s = 0; s < kFrames; ++s) {
        double expected = 0.0;
        if (track == 0 && firstTrackPlays) expected = sequence[2 * s];
        if (track == 1) expected = firstTrackPlays ? sequence[2 * s + 1] : sequence[s];
        ASSERT_EQ(frames[2 * s], static_cast<float>(0.5 * expected))
            << "track " << track << ", sample " << s;
      }
    }
  }
}

// The reference runs every unit once per sample and takes no shortcut. Blocks, and the shortcuts
// for silence, must not change a single bit.
TEST(Render, BlocksAndShortcutsGiveTheSameBitsAsOneSampleAtATime) {
  SongBuilder builder = synth_test::richSong();
  const synth::Song song = builder.song();
  synth::SongSizes sizes;
  sizes.patternCount = static_cast<int>(builder.patternCount());
  sizes.unitCodeBytes = builder.codeCount();
  sizes.unitParamBytes = builder.paramCount();
  sizes.delayLengthCount = 11;
  ASSERT_EQ(synth::checkSong(song, sizes), "");

  constexpr std::uint32_t kFrames = 40 * kTick;
  const std::vector<float> bySample = synth_test::renderFrames(song, kFrames, 1, false);
  for (int blockFrames : {1, 2, 8, synth::kBlockFrames}) {
    const std::vector<float> byBlock = synth_test::renderFrames(song, kFrames, blockFrames);
    ASSERT_EQ(std::memcmp(byBlock.data(), bySample.data(), byBlock.size() * sizeof(float)), 0)
        << "blocks of " << blockFrames;
  }
  // The song is not silent, and the voices do fall silent on the way.
  double energy = 0.0;
  for (float sample : bySample) energy += sample * sample;
  EXPECT_GT(energy, 1.0);
}

}  // namespace

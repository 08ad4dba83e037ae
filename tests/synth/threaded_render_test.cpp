// The two-thread render: the same frames, bit for bit, as one thread, for a hand-made song that
// uses every unit and for a stretch of the composed song; lanes that keep the noise order; the
// songs that must stay on one thread; and whole-song renders that end exactly at the last frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "tests/synth/song_builder.h"

namespace {

using synth_test::Program;
using synth_test::SongBuilder;

constexpr std::uint32_t kTick = synth::kSamplesPerTick;

// Renders the first `frames` frames in calls of the sizes given, over and over: uneven sizes cross
// the two-thread render's chunks anywhere.
std::vector<float> render(const synth::Song& song, std::uint32_t frames, int threads,
                          const std::vector<std::uint32_t>& callSizes = {kTick}) {
  synth::SynthOptions options;
  options.threads = threads;
  synth::Synth synth(song, options);
  EXPECT_EQ(synth.threads(), threads);
  std::vector<float> out(2 * std::size_t{frames});
  std::uint32_t done = 0;
  for (std::size_t call = 0; done < frames; ++call) {
    const std::uint32_t want = std::min(callSizes[call % callSizes.size()], frames - done);
    EXPECT_EQ(synth.render(out.data() + 2 * std::size_t{done}, want), want);
    done += want;
  }
  return out;
}

// The index of the first float that differs, or -1.
std::int64_t firstDifference(const std::vector<float>& a, const std::vector<float>& b) {
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::memcmp(&a[i], &b[i], sizeof(float)) != 0) return static_cast<std::int64_t>(i);
  }
  return -1;
}

// The hand-made song of every unit, with noise in one more track far from the other two, so the
// noise lane holds tracks that are not neighbours.
SongBuilder noisySong() {
  SongBuilder builder = synth_test::richSong();
  builder.program(9, {{synth::kUnitEnvelope, synth::kUnitOscillator, synth::kUnitStackOp,
                       synth::kUnitSplit, synth::kUnitOutput},
                      {0, 30, 64, 20, 128, 64, 64, 0, 64, 64, 100, synth::kNoise, synth::kMultiply,
                       90, 60}});
  builder.rows(9, 0, {40, synth::kRowHold, 200, 70, synth::kRowNoteOff, 1, 1, 1, 55});
  return builder;
}

TEST(ThreadedRender, HandMadeSongGivesTheSameBitsAsOneThread) {
  SongBuilder builder = noisySong();
  const synth::Song song = builder.song();
  constexpr std::uint32_t kFrames = 40 * kTick;
  const std::vector<float> single = render(song, kFrames, 1);
  ASSERT_EQ(firstDifference(single, render(song, kFrames, 2)), -1) << "a tick per call";
  ASSERT_EQ(firstDifference(single, render(song, kFrames, 2, {1, 1000, 7777, 3, 512})), -1)
      << "uneven calls";
  double energy = 0.0;
  for (float sample : single) energy += sample * sample;
  EXPECT_GT(energy, 1.0) << "the song is not silent";
}

TEST(ThreadedRender, ComposedSongStretchGivesTheSameBitsAsOneThread) {
  const synth::Song song = synth::theSong();
  constexpr std::uint32_t kFrames = 30 * synth::kSampleRate;
  const std::vector<float> single = render(song, kFrames, 1);
  ASSERT_EQ(firstDifference(single, render(song, kFrames, 2, {kTick, 1234})), -1);
}

TEST(ThreadedRender, NoiseTracksShareOneLaneInTrackOrder) {
  SongBuilder builder = noisySong();
  synth::SynthOptions options;
  options.threads = 2;
  synth::Synth synth(builder.song(), options);
  ASSERT_EQ(synth.threads(), 2);
  // Tracks 1, 2 and 9 take noise; every other track renders on its own.
  ASSERT_EQ(synth.laneCount(), synth::kTrackCount - 2);
  EXPECT_EQ(synth.laneTracks(0), (std::vector<int>{1, 2, 9}));
  std::vector<bool> seen(synth::kTrackCount, false);
  for (int lane = 0; lane < synth.laneCount(); ++lane) {
    for (int track : synth.laneTracks(lane)) {
      EXPECT_FALSE(seen[track]) << "track " << track << " in two lanes";
      seen[track] = true;
    }
  }
  EXPECT_EQ(std::count(seen.begin(), seen.end(), true), synth::kTrackCount);
}

// Songs that one thread must render: the global instrument's noise values lie between the tracks'
// in the shared sequence, and a track reading the sums needs the other tracks sample by sample.
TEST(ThreadedRender, SongsThatNeedOrderAcrossTracksStayOnOneThread) {
  const Program globalNoise{{synth::kUnitVoiceSum, synth::kUnitOscillator, synth::kUnitStackOp,
                             synth::kUnitOutput},
                            {synth::kSumMain, 64, 64, 0, 64, 64, 10, synth::kNoise, synth::kAdd,
                             128, 0}};
  const Program trackSums{{synth::kUnitEnvelope, synth::kUnitStackOp, synth::kUnitVoiceSum,
                           synth::kUnitOutput},
                          {0, 0, 128, 0, 128, synth::kDrop, synth::kSumMain, 128, 0}};
  struct Case {
    const char* name;
    int instrument;
    const Program* program;
  };
  const Case cases[] = {{"global noise", synth::kGlobalVoice, &globalNoise},
                        {"track reads the sums", 4, &trackSums}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SongBuilder builder = noisySong();
    builder.program(c.instrument, *c.program);
    const synth::Song song = builder.song();
    synth::SynthOptions options;
    options.threads = 2;
    synth::Synth synth(song, options);
    EXPECT_EQ(synth.threads(), 1);
    EXPECT_EQ(synth.laneCount(), 0);
    constexpr std::uint32_t kFrames = 3 * kTick;
    std::vector<float> frames(2 * kFrames);
    synth.render(frames.data(), kFrames);
    EXPECT_EQ(firstDifference(render(song, kFrames, 1), frames), -1);
  }
}

// The whole song both ways through renderSong: the last chunk ends with the song, nothing is
// written beyond it, and the frames agree to the last one.
TEST(ThreadedRender, WholeSongEndsAtTheLastFrame) {
  // Plain noise in two tracks with the default global instrument: quick over 260 seconds.
  const Program noise{{synth::kUnitEnvelope, synth::kUnitOscillator, synth::kUnitStackOp,
                       synth::kUnitSplit, synth::kUnitOutput},
                      {0, 30, 64, 20, 128, 64, 64, 0, 64, 64, 100, synth::kNoise,
                       synth::kMultiply, 90, 60}};
  SongBuilder builder;
  builder.program(3, noise).program(8, noise);
  builder.rows(3, 0, {40, synth::kRowNoteOff}).rows(8, 100, {50});
  builder.rows(3, synth::kTickCount - 3, {60, synth::kRowHold, 70});
  const synth::Song song = builder.song();
  constexpr float kUntouched = 7.0f;
  constexpr std::size_t kGuard = 16;
  std::vector<float> buffers[2];
  for (int threads : {1, 2}) {
    std::vector<float>& buffer = buffers[threads - 1];
    buffer.assign(synth::kSongFloats + kGuard, kUntouched);
    synth::RenderProgress progress;
    synth::SynthOptions options;
    options.threads = threads;
    synth::renderSong(song, buffer.data(), progress, options);
    EXPECT_EQ(progress.framesWritten.load(), synth::kSongFrames);
    for (std::size_t i = synth::kSongFloats; i < buffer.size(); ++i) {
      ASSERT_EQ(buffer[i], kUntouched) << "float " << i << " lies beyond the song";
    }
  }
  EXPECT_EQ(firstDifference(buffers[0], buffers[1]), -1);
  // The note of the last rows sounds up to the end.
  double tail = 0.0;
  for (std::size_t i = synth::kSongFloats - 2 * kTick; i < synth::kSongFloats; ++i) {
    tail += buffers[1][i] * buffers[1][i];
  }
  EXPECT_GT(tail, 0.0);
}

// A two-thread Synth that is dropped half-way, or before it renders anything, stops its helper.
TEST(ThreadedRender, DroppedMidSongStopsCleanly) {
  SongBuilder builder = noisySong();
  const synth::Song song = builder.song();
  for (std::uint32_t frames : {0u, 1u, 5u * kTick + 17}) {
    synth::SynthOptions options;
    options.threads = 2;
    synth::Synth synth(song, options);
    std::vector<float> out(2 * std::size_t{frames} + 2);
    EXPECT_EQ(synth.render(out.data(), frames), frames);
    EXPECT_EQ(synth.framesRendered(), frames);
  }
}

}  // namespace

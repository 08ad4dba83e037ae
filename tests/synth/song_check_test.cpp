// The rules a song must keep (checkSong), and the composed song's tables: they keep the rules,
// hold the parts that are fixed, and end in silence.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "synth/song_check.h"
#include "synth/song_data.h"
#include "synth/synth.h"
#include "tests/synth/song_builder.h"

namespace {

using synth_test::Program;
using synth_test::SongBuilder;

// Calls song() before reading the builder's counts, because those counts come from the tables that
// song() assembles. Given sizes that match the build, checkSong can only complain about the
// programs or rows. The default delayLengthCount of 1 matches the builder's single delay length.
// An empty string means the song passed.
std::string checkBuilt(SongBuilder& builder, int delayLengthCount = 1) {
  const synth::Song song = builder.song();
  synth::SongSizes sizes;
  sizes.patternCount = static_cast<int>(builder.patternCount());
  sizes.unitCodeBytes = builder.codeCount();
  sizes.unitParamBytes = builder.paramCount();
  sizes.delayLengthCount = static_cast<std::size_t>(delayLengthCount);
  return synth::checkSong(song, sizes);
}

// Only track 0's program is replaced. Every other track keeps the builder's default
// Envelope-then-Drop program, so the first broken rule always belongs to instrument 0.
struct BrokenCase {
  const char* what;
  Program track0;
  const char* expected;   // part of the message
};

TEST(CheckSong, NamesTheFirstBrokenRule) {
  using namespace synth;
  // Each case breaks one rule. For example, "values left" runs an Envelope with nothing after it,
  // so one value stays on the stack, and "nine values" runs nine Envelopes with nothing taking a
  // value off.
  const BrokenCase cases[] = {
      {"unknown code", {{1, 12}, {0, 0, 128, 0, 128}}, "unknown unit code 12"},
      {"no envelope first", {{2, 6}, {64, 64, 0, 64, 64, 128, kSine, kDrop}}, "begin with an Envelope"},
      {"empty stack", {{1, 6}, {0, 0, 128, 0, 128, kAdd}}, "runs empty"},
      {"values left", {{1}, {0, 0, 128, 0, 128}}, "1 values left"},
      {"operation", {{1, 6}, {0, 0, 128, 0, 128, 9}}, "unknown operation 9"},
      {"two waveforms", {{1, 2, 6, 6}, {0, 0, 128, 0, 128, 64, 64, 0, 64, 64, 128, kSine | kRamp, kDrop, kDrop}}, "exactly one waveform"},
      {"no waveform", {{1, 2, 6, 6}, {0, 0, 128, 0, 128, 64, 64, 0, 64, 64, 128, kLfo, kDrop, kDrop}}, "exactly one waveform"},
      {"drive 0", {{1, 2, 6, 6}, {0, 0, 128, 0, 128, 64, 64, 0, 64, 0, 128, kSine, kDrop, kDrop}}, "drive"},
      {"drive 128", {{1, 4, 6}, {0, 0, 128, 0, 128, 128, 64, kDrop}}, "drive"},
      {"lines beyond", {{1, 5, 6}, {0, 0, 128, 0, 128, 64, 64, 64, 64, 0, 0, 0, 2, kDrop}}, "beyond the table"},
      {"no lines", {{1, 5, 6}, {0, 0, 128, 0, 128, 64, 64, 64, 64, 0, 0, 0, 0, kDrop}}, "no lines"},
      {"deep modulation", {{1, 5, 6}, {0, 0, 128, 0, 128, 64, 64, 64, 64, 10, 128, 0, 1, kDrop}}, "modulation depth"},
      {"level is no modulation word", {{1, 7, 6}, {0, 0, 128, 0, 128, 128, 1, kDrop}}, "target 1"},
      {"target beyond the program", {{1, 7, 6}, {0, 0, 128, 0, 128, 128, 10, kDrop}}, "target 10"},
      {"source", {{1, 10, 6, 6, 6}, {0, 0, 128, 0, 128, 3, kDrop, kDrop, kDrop}}, "neither 0 nor 8"},
      {"nine values", {{1, 1, 1, 1, 1, 1, 1, 1, 1}, {0, 0, 128, 0, 128, 0, 0, 128, 0, 128, 0, 0, 128, 0, 128, 0, 0, 128, 0, 128, 0, 0, 128, 0, 128, 0, 0, 128, 0, 128, 0, 0, 128, 0, 128, 0, 0, 128, 0, 128, 0, 0, 128, 0, 128}}, "more than 8 values"},
  };
  for (const BrokenCase& c : cases) {
    SCOPED_TRACE(c.what);
    SongBuilder builder;
    // One delay length of 100 makes the line table one entry long, the same count checkBuilt
    // passes on. The Delay cases are judged against that single entry.
    builder.delayLengths({100}).program(0, c.track0);
    const std::string problem = checkBuilt(builder);
    // Only part of the message is matched, and the whole message is printed when it is missing.
    EXPECT_NE(problem.find(c.expected), std::string::npos) << problem;
    EXPECT_NE(problem.find("instrument 0"), std::string::npos) << problem;
  }
}

TEST(CheckSong, AcceptsAWellFormedSongAndCountsItsBytes) {
  SongBuilder builder;
  builder.rows(0, 0, {60});
  EXPECT_EQ(checkBuilt(builder), "");

  const synth::Song song = builder.song();
  synth::SongSizes sizes;
  sizes.patternCount = static_cast<int>(builder.patternCount());
  sizes.unitCodeBytes = builder.codeCount();
  // Claiming one more parameter byte than the programs use must be reported, so the sizes are
  // checked against the tables and not merely trusted.
  sizes.unitParamBytes = builder.paramCount() + 1;
  sizes.delayLengthCount = 1;
  EXPECT_NE(synth::checkSong(song, sizes).find("parameter bytes"), std::string::npos);
  sizes.unitParamBytes = builder.paramCount();
  sizes.patternCount = 1;   // the pattern written for row 0 is number 1
  EXPECT_NE(synth::checkSong(song, sizes).find("pattern 1 does not exist"), std::string::npos);
}

// --- The composed song ------------------------------------------------------------------------

TEST(SongData, KeepsEveryRuleOfTheEngine) { EXPECT_EQ(synth::checkSong(synth::theSong()), ""); }

TEST(SongData, HoldsTheFixedProgramsAndDelayLengths) {
  using namespace synth;
  // Copies the whole unit code table, so its first and last bytes can be compared with fixed
  // sequences.
  const std::vector<std::uint8_t> codes(unitCodes, unitCodes + kUnitCodeBytes);
  // The trailing 0 is the end code of instrument 0's program. In lastCodes it is the end of the
  // global program, which closes the table.
  const std::vector<std::uint8_t> firstCodes = {1, 2, 6, 8, 5, 6, 5, 6, 9, 0};
  const std::vector<std::uint8_t> lastCodes = {10, 5, 6, 5, 6, 10, 6, 9, 0};
  EXPECT_EQ(std::vector<std::uint8_t>(codes.begin(), codes.begin() + 10), firstCodes);
  EXPECT_EQ(std::vector<std::uint8_t>(codes.end() - 9, codes.end()), lastCodes);

  // Find where each instrument's parameter bytes start.
  std::vector<std::size_t> paramStart;
  // Walks the code table once. For each instrument it records where its parameters begin, then
  // adds each code's parameter count until the end code, and steps past that end code.
  std::size_t code = 0;
  std::size_t param = 0;
  // Runs kTrackCount + 1 times, for every track and then the global voice, whose index is
  // kTrackCount.
  for (int instrument = 0; instrument <= kTrackCount; ++instrument) {
    paramStart.push_back(param);
    for (; unitCodes[code] != kUnitEnd; ++code) param += kUnitParamCounts[unitCodes[code]];
    ++code;
  }
  // Returns the first count parameter bytes of the given instrument, starting at the offset found
  // by the walk.
  const auto bytesOf = [&](int instrument, std::size_t count) {
    return std::vector<std::uint8_t>(unitParams + paramStart[instrument],
                                     unitParams + paramStart[instrument] + count);
  };
  EXPECT_EQ(bytesOf(0, 33), (std::vector<std::uint8_t>{4, 80, 64, 64, 41, 88, 64, 0, 64, 64, 128, 1,
                                                        3, 25, 26, 52, 43, 0, 0, 16, 1, 5, 29, 64,
                                                        96, 64, 0, 0, 17, 1, 5, 81, 90}));
  EXPECT_EQ(bytesOf(8, 27), (std::vector<std::uint8_t>{0, 32, 96, 76, 128, 128, 2, 0, 70, 30, 64,
                                                        128, 32, 128, 80, 49, 1, 45, 64, 0, 64, 66,
                                                        128, 1, 3, 128, 0}));
  EXPECT_EQ(bytesOf(kTrackCount, 23),
            (std::vector<std::uint8_t>{8, 40, 128, 125, 64, 0, 0, 0, 8, 5, 40, 128, 125, 64, 0, 0,
                                       8, 8, 5, 0, 8, 64, 0}));
  // Together with the 23 bytes checked just above, this proves the global program's parameters are
  // the very last bytes of the table.
  EXPECT_EQ(paramStart[kTrackCount] + 23, kUnitParamBytes) << "the global Output takes the last two";

  const std::vector<std::uint16_t> lengths(delayLengths, delayLengths + kDelayLengthCount);
  EXPECT_EQ(lengths, (std::vector<std::uint16_t>{1116, 1188, 1276, 1356, 1422, 1492, 1556, 1618,
                                                 1140, 1212, 1300, 1380, 1446, 1516, 1580, 1642,
                                                 7632, 10176, 20353, 6784, 144, 160, 224, 3816,
                                                 2544, 15265}));
}

TEST(SongData, StartsAtOnceAndEndsInSilence) {
  using namespace synth;
  // Pattern 0 is all note-offs, so any slot that points to it silences its track.
  for (int i = 0; i < kRowsPerPattern; ++i) EXPECT_EQ(patterns[i], kRowNoteOff) << "pattern 0";
  // The last three slots of every track use pattern 0, so the song ends in note-offs.
  for (int track = 0; track < kTrackCount; ++track) {
    for (int slot = kPatternSlots - 3; slot < kPatternSlots; ++slot) {
      EXPECT_EQ(patternOrder[track * kPatternSlots + slot], 0) << "track " << track;
    }
  }
  // Track 0 starts a note in row 0: the very first frames already sound.
  EXPECT_GE(patterns[patternOrder[0] * kRowsPerPattern], 2);
  // Renders 64 frames with the default options. Any nonzero sample shows the note in row 0 sounds
  // from the start.
  const std::vector<float> start = synth_test::renderFrames(theSong(), 64);
  float loudest = 0.0f;
  for (float sample : start) loudest = std::max(loudest, std::abs(sample));
  EXPECT_GT(loudest, 0.0f);
}

}  // namespace

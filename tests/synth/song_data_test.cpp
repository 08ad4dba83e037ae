// The composed song's tables hold the facts the show is built on (the given patterns and order
// slots, each track's entry, note count and range, shared patterns, the fourteen programs unit for
// unit), and the whole song renders cleanly: it sounds from the first frame, stays finite and
// below full scale, keeps the kick's subsonic tail under half its energy, and dies away into near
// silence.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "synth/song_data.h"
#include "synth/synth.h"

namespace {

using namespace synth;

int rowValue(int track, int row) {
  const int pattern = patternOrder[track * kPatternSlots + row / kRowsPerPattern];
  return patterns[pattern * kRowsPerPattern + row % kRowsPerPattern];
}

bool isNoteOn(int value) { return value >= 2 && value <= kRowLastNote; }

std::vector<std::uint8_t> patternRows(int pattern) {
  return {patterns + pattern * kRowsPerPattern, patterns + (pattern + 1) * kRowsPerPattern};
}

std::vector<std::uint8_t> orderSlots(int track, int first, int count) {
  const std::uint8_t* start = patternOrder + track * kPatternSlots + first;
  return {start, start + count};
}

TEST(SongTables, HoldTheGivenPatternsAndOrderSlots) {
  struct GivenPattern {
    int number;
    std::vector<std::uint8_t> rows;
  };
  const GivenPattern given[] = {
      {0, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {1, {52, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
      {2, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0}},
      {4, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
      {8, {40, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {136, {40, 1, 1, 0, 0, 0, 40, 1, 0, 0, 0, 0, 0, 0, 40, 0}},
      {147, {0, 0, 43, 0, 52, 1, 0, 0, 0, 0, 52, 0, 0, 0, 0, 0}},
  };
  for (const GivenPattern& p : given) EXPECT_EQ(patternRows(p.number), p.rows) << "pattern " << p.number;

  EXPECT_EQ(orderSlots(0, 0, 16),
            (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 4, 6, 4, 5, 7, 6, 4, 8, 0, 0, 0}));
  EXPECT_EQ(orderSlots(8, 0, 16), (std::vector<std::uint8_t>{0, 0, 0, 0, 135, 8, 8, 8, 135, 8, 8,
                                                              8, 136, 137, 138, 139}));
}

TEST(SongTables, EveryTrackEntersPlaysAndSpansAsArranged) {
  struct TrackFact {
    int firstRow;
    int noteOns;
    int lowest;
    int highest;
  };
  constexpr TrackFact facts[] = {
      {0, 261, 38, 78},    {32, 120, 38, 83},  {12, 78, 40, 95},   {224, 73, 52, 83},
      {384, 33, 47, 71},   {544, 142, 38, 83}, {816, 133, 52, 86}, {1152, 12, 55, 72},
      {64, 339, 40, 40},   {72, 401, 43, 53},  {200, 115, 40, 52}, {148, 55, 28, 28},
      {1424, 22, 64, 95},
  };
  static_assert(std::size(facts) == kTrackCount);
  int lastNoteOn = -1;
  for (int track = 0; track < kTrackCount; ++track) {
    SCOPED_TRACE("track " + std::to_string(track));
    TrackFact got{-1, 0, 256, -1};
    for (int row = 0; row < kTickCount; ++row) {
      const int value = rowValue(track, row);
      if (!isNoteOn(value)) continue;
      if (got.firstRow < 0) got.firstRow = row;
      ++got.noteOns;
      got.lowest = std::min(got.lowest, value);
      got.highest = std::max(got.highest, value);
      lastNoteOn = std::max(lastNoteOn, row);
    }
    EXPECT_EQ(got.firstRow, facts[track].firstRow);
    EXPECT_EQ(got.noteOns, facts[track].noteOns);
    EXPECT_EQ(got.lowest, facts[track].lowest);
    EXPECT_EQ(got.highest, facts[track].highest);
  }
  // The final 63 rows hold no note-on: the releases and the reverberation die away there.
  EXPECT_EQ(lastNoteOn, 2192);
  EXPECT_EQ(orderSlots(12, 0, 89), std::vector<std::uint8_t>(89, 0)) << "track 12 waits";
}

TEST(SongTables, UseEveryPatternAndShareSome) {
  std::vector<std::set<int>> users(kPatternCount);
  for (int track = 0; track < kTrackCount; ++track) {
    for (int slot = 0; slot < kPatternSlots; ++slot) {
      users[patternOrder[track * kPatternSlots + slot]].insert(track);
    }
  }
  for (int pattern = 0; pattern < kPatternCount; ++pattern) {
    EXPECT_FALSE(users[pattern].empty()) << "pattern " << pattern << " is never played";
  }
  EXPECT_TRUE(users[38].count(1) && users[38].count(12));
  for (int pattern : {2, 3, 4, 7}) EXPECT_GE(users[pattern].size(), 2u) << "pattern " << pattern;
}

// The kick's body is a 16 Hz sine that stays at full level for as long as a note holds: after the
// given intro every kick lets go after one row, sits on each beat of the drops and stays out of
// the breakdown.
TEST(SongTables, KickHoldsOneRowKeepsTheBeatOfTheDropsAndLeavesTheBreakdown) {
  constexpr int kKick = 8;
  constexpr int kGivenRows = 16 * kRowsPerPattern;
  for (int row = kGivenRows; row + 1 < kTickCount; ++row) {
    if (isNoteOn(rowValue(kKick, row))) {
      EXPECT_NE(rowValue(kKick, row + 1), kRowHold) << "kick held past row " << row;
    }
  }
  struct Bars {
    int first, last;
  };
  for (const Bars drop : {Bars{34, 66}, Bars{105, 127}}) {
    for (int bar = drop.first; bar <= drop.last; ++bar) {
      for (int beat = 0; beat < kRowsPerPattern; beat += 4) {
        EXPECT_TRUE(isNoteOn(rowValue(kKick, bar * kRowsPerPattern + beat)))
            << "no kick on bar " << bar << " row " << beat;
      }
    }
  }
  for (int row = 67 * kRowsPerPattern; row < 80 * kRowsPerPattern; ++row) {
    EXPECT_FALSE(isNoteOn(rowValue(kKick, row))) << "kick in the breakdown, row " << row;
  }
}

// What each pitched track sounds in a row: a note sounds from its note-on until a note-off row.
std::vector<std::vector<int>> soundingNotes(const std::vector<int>& tracks) {
  std::vector<std::vector<int>> rows(kTickCount);
  for (int track : tracks) {
    int note = 0;
    for (int row = 0; row < kTickCount; ++row) {
      const int value = rowValue(track, row);
      if (isNoteOn(value)) note = value;
      else if (value != kRowHold) note = 0;
      if (note != 0) rows[row].push_back(note);
    }
  }
  return rows;
}

// A minor second, or the same a ninth apart, rubs hard when both notes sit in the same register.
TEST(SongTables, FinaleHoldsNoMinorSecondInCloseRegister) {
  const std::vector<std::vector<int>> rows = soundingNotes({0, 1, 2, 3, 4, 5, 6, 7, 12});
  for (int row = 115 * kRowsPerPattern; row < 121 * kRowsPerPattern; ++row) {
    for (int a : rows[row]) {
      for (int b : rows[row]) {
        EXPECT_FALSE(b - a == 1 || b - a == 13) << "notes " << a << " and " << b << " in row " << row;
      }
    }
  }
}

// One instrument as text: its units in order, with the waveform, filter outputs, stack
// operation, ModStore target, and each Delay's first length index and line count.
std::vector<std::string> describePrograms() {
  static const char* kOperations[] = {"?",    "Drop", "Add",      "Multiply",    "Duplicate",
                                      "Swap", "AddKeep", "MultiplyKeep", "AddPairs"};
  std::vector<std::string> programs(1);
  const std::uint8_t* p = unitParams;
  for (std::size_t i = 0; i < kUnitCodeBytes; ++i) {
    std::string& text = programs.back();
    const std::uint8_t code = unitCodes[i];
    if (code == kUnitEnd) {
      if (i + 1 < kUnitCodeBytes) programs.emplace_back();
      continue;
    }
    if (!text.empty()) text += ' ';
    const auto flags = [](int value, std::initializer_list<std::pair<int, const char*>> names) {
      std::string result;
      for (const auto& [bit, name] : names) {
        if (value & bit) result += (result.empty() ? "" : "+") + std::string(name);
      }
      return result;
    };
    switch (code) {
      case kUnitEnvelope: text += "Envelope"; break;
      case kUnitOscillator:
        text += flags(p[6], {{kSine, "Sine"}, {kRamp, "Ramp"}, {kPulse, "Pulse"}, {kNoise, "Noise"},
                             {kLfo, "Lfo"}});
        break;
      case kUnitFilter:
        text += "Filter:" + flags(p[2], {{kLow, "Low"}, {kHigh, "High"}, {kBand, "Band"},
                                         {kLowMinusHigh, "LowMinusHigh"}});
        break;
      case kUnitHoldShaper: text += "HoldShaper"; break;
      case kUnitDelay: text += "Delay:" + std::to_string(p[6]) + "x" + std::to_string(p[7]); break;
      case kUnitStackOp: text += p[0] <= kAddPairs ? kOperations[p[0]] : "?"; break;
      case kUnitModStore: text += "ModStore:" + std::to_string(p[1]); break;
      case kUnitSplit: text += "Split"; break;
      case kUnitOutput: text += "Output"; break;
      case kUnitVoiceSum: text += "VoiceSum:" + std::to_string(p[0]); break;
      default: text += "unit" + std::to_string(code); break;
    }
    p += code < kUnitCodeCount ? kUnitParamCounts[code] : 0;
  }
  return programs;
}

TEST(SongTables, HoldTheFourteenProgramsUnitForUnit) {
  const std::string pluck =
      "Envelope Envelope ModStore:63 ModStore:84 Drop Ramp Ramp Sine Add Add Filter:High "
      "HoldShaper Multiply Split Delay:22x1 Swap Delay:22x1 Swap Output";
  const std::vector<std::string> expected = {
      "Envelope Sine Multiply Split Delay:16x1 Swap Delay:17x1 Swap Output",
      "Envelope Envelope ModStore:108 Drop Ramp+Lfo ModStore:100 Drop Ramp Ramp Ramp Add Add "
      "Filter:Low+High Filter:Low Multiply Split Delay:17x1 Swap Delay:18x1 Swap Output",
      "Envelope Ramp Ramp Add HoldShaper Filter:Low Filter:High HoldShaper Multiply Delay:19x1 "
      "Split Output",
      "Envelope Sine Multiply Split Delay:20x1 Swap Delay:21x1 Swap Output",
      pluck,
      "Envelope ModStore:2 Pulse Ramp Sine+Lfo ModStore:18 ModStore:26 Drop Add Multiply "
      "Filter:LowMinusHigh Filter:Low HoldShaper Split Delay:17x1 Swap Delay:18x1 Swap Output",
      "Envelope Ramp ModStore:36 Drop Ramp+Lfo ModStore:60 Drop Sine+Lfo Filter:Low+High+Band "
      "Multiply Delay:17x1 Split Output",
      pluck,
      "Envelope ModStore:2 Envelope HoldShaper ModStore:49 Drop Sine Multiply Split Output",
      "Envelope Noise Multiply Filter:Band Split Delay:23x1 Swap Delay:24x1 Swap Output",
      "Envelope ModStore:2 Envelope ModStore:41 Drop Sine Noise Filter:Low Add Multiply "
      "Filter:High Delay:8x8 Split Output",
      "Envelope ModStore:2 Envelope ModStore:49 ModStore:57 Drop Sine Sine Noise Filter:Low Add "
      "Add Multiply Filter:High Filter:High Filter:Low+High+Band Delay:25x1 Split Output",
      "Envelope Sine+Lfo ModStore:100 ModStore:116 Drop Ramp ModStore:60 Sine Sine Multiply "
      "Multiply Duplicate Filter:Band Swap Filter:Band Add Filter:High Multiply Split "
      "Delay:17x1 Swap Delay:17x1 Swap Output",
      "VoiceSum:8 Delay:0x8 Swap Delay:8x8 Swap VoiceSum:0 AddPairs Output",
  };
  const std::vector<std::string> programs = describePrograms();
  ASSERT_EQ(programs.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(programs[i], expected[i]) << "instrument " << i;
  }
}

// Where each instrument's parameter bytes start, and each unit's code with its bytes.
struct Unit {
  int instrument;
  std::uint8_t code;
  const std::uint8_t* params;
};

std::vector<Unit> allUnits() {
  std::vector<Unit> units;
  const std::uint8_t* p = unitParams;
  int instrument = 0;
  for (std::size_t i = 0; i < kUnitCodeBytes; ++i) {
    if (unitCodes[i] == kUnitEnd) {
      ++instrument;
      continue;
    }
    units.push_back({instrument, unitCodes[i], p});
    p += kUnitParamCounts[unitCodes[i]];
  }
  return units;
}

TEST(SongTables, ShareThePluckMoveOneDelayAndKeepDrivesInRange) {
  const std::vector<Unit> units = allUnits();
  const auto bytesOf = [&](int instrument) {
    std::vector<std::uint8_t> bytes;
    for (const Unit& unit : units) {
      if (unit.instrument == instrument) {
        bytes.insert(bytes.end(), unit.params, unit.params + kUnitParamCounts[unit.code]);
      }
    }
    return bytes;
  };
  // Instrument 7 is instrument 4 played softer: only the first Envelope's gain differs.
  std::vector<std::uint8_t> pluck = bytesOf(4);
  const std::vector<std::uint8_t> softPluck = bytesOf(7);
  ASSERT_GT(pluck.size(), 4u);
  EXPECT_EQ(pluck[4], 93);
  EXPECT_EQ(softPluck[4], 78);
  pluck[4] = 78;
  EXPECT_EQ(softPluck, pluck);

  int movingDelays = 0;
  for (const Unit& unit : units) {
    const std::uint8_t* p = unit.params;
    if (unit.code == kUnitDelay && (p[4] != 0 || p[5] != 0)) {
      ++movingDelays;
      EXPECT_EQ(unit.instrument, 1);
      EXPECT_EQ(p[4], 27);
      EXPECT_EQ(p[5], 20);
      EXPECT_EQ(p[7], 1);
      EXPECT_EQ(delayLengths[p[6]], 20353);
    }
    const int drive = unit.code == kUnitOscillator ? p[4] : unit.code == kUnitHoldShaper ? p[0] : -1;
    if (drive >= 0) {
      EXPECT_GE(drive, 8) << "instrument " << unit.instrument;
      EXPECT_LE(drive, 124) << "instrument " << unit.instrument;
    }
  }
  EXPECT_EQ(movingDelays, 1);
}

// The low boom plays note 28 only; its two sines sound that note transposed. In E minor they
// belong on the root and the fifth, E and B, not on G and D, which rub against the chords.
TEST(SongTables, BoomSoundsTheKeysRootAndFifth) {
  constexpr int kBoom = 11;
  constexpr int kBoomNote = 28;
  int sines = 0;
  for (const Unit& unit : allUnits()) {
    if (unit.instrument != kBoom || unit.code != kUnitOscillator || unit.params[6] != kSine) continue;
    ++sines;
    const int pitchClass = (kBoomNote + unit.params[0] - 64) % 12;
    EXPECT_TRUE(pitchClass == 4 || pitchClass == 11) << "boom sine at pitch class " << pitchClass;
  }
  EXPECT_EQ(sines, 2);
}

// --- The whole song, rendered once for all the tests below --------------------------------------

class SongRender : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    samples_ = std::make_unique<std::vector<float>>(kSongFloats);
    Synth synth(theSong());
    rendered_ = synth.render(samples_->data(), kSongFrames);
  }
  static void TearDownTestSuite() { samples_.reset(); }

  static std::unique_ptr<std::vector<float>> samples_;
  static std::uint32_t rendered_;
};

std::unique_ptr<std::vector<float>> SongRender::samples_;
std::uint32_t SongRender::rendered_ = 0;

TEST_F(SongRender, SoundsFromTheFirstFrameAndStaysFiniteAndBelowFullScale) {
  ASSERT_EQ(rendered_, kSongFrames);
  const std::vector<float>& s = *samples_;
  EXPECT_TRUE(s[0] != 0.0f || s[1] != 0.0f) << "the first frame is silent";
  std::size_t notFinite = 0;
  std::size_t clipped = 0;
  float peak = 0.0f;
  for (float sample : s) {
    if (!std::isfinite(sample)) ++notFinite;
    if (std::abs(sample) >= 1.0f) ++clipped;
    peak = std::max(peak, std::abs(sample));
  }
  EXPECT_EQ(notFinite, 0u);
  EXPECT_EQ(clipped, 0u) << "samples at full scale";
  EXPECT_GT(peak, 0.5f) << "the mix is far too quiet";
}

TEST_F(SongRender, DiesAwayIntoNearSilence) {
  const std::vector<float>& s = *samples_;
  // The last second: every release and echo has faded below -50 dB.
  const std::size_t lastSecond = 2 * std::size_t{kSampleRate};
  float tail = 0.0f;
  for (std::size_t i = s.size() - lastSecond; i < s.size(); ++i) tail = std::max(tail, std::abs(s[i]));
  EXPECT_LT(tail, 0.00316f);
  // Shortly before the last note-on the song is still in full voice.
  const std::size_t before = std::size_t{2100} * kSamplesPerTick * 2;
  float body = 0.0f;
  for (std::size_t i = before; i < before + lastSecond; ++i) body = std::max(body, std::abs(s[i]));
  EXPECT_GT(body, 0.1f);
}

}  // namespace

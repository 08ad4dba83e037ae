// Hand-made songs for the synthesizer tests.
//
// By default every track holds its (never started) voice with a program that only runs an
// Envelope and drops its value, and the global instrument passes the tracks' main sums straight
// out (VoiceSum mains, Output at full level). Tests replace programs and write row values.
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "synth/synth.h"

namespace synth_test {

// An Envelope that jumps to 1 in the first sample and stays there: attack 0, decay 0,
// sustain 128, release 0, with the given gain byte.
inline std::vector<std::uint8_t> steadyEnvelope(std::uint8_t gain) { return {0, 0, 128, 0, gain}; }

struct Program {
  std::vector<std::uint8_t> codes;    // without the ending 0
  std::vector<std::uint8_t> params;
};

class SongBuilder {
 public:
  SongBuilder() {
    for (int track = 0; track < synth::kTrackCount; ++track) {
      programs_[track] = {{synth::kUnitEnvelope, synth::kUnitStackOp},
                          {0, 0, 128, 0, 128, synth::kDrop}};
    }
    programs_[synth::kGlobalVoice] = {{synth::kUnitVoiceSum, synth::kUnitOutput},
                                      {synth::kSumMain, 128, 0}};
    delayLengths_ = {1};
  }

  SongBuilder& program(int instrument, Program program) {
    programs_[instrument] = std::move(program);
    return *this;
  }

  SongBuilder& delayLengths(std::vector<std::uint16_t> lengths) {
    delayLengths_ = std::move(lengths);
    return *this;
  }

  // Row values of a track from a row on; rows not written hold (value 1).
  SongBuilder& rows(int track, int firstRow, const std::vector<std::uint8_t>& values) {
    for (std::size_t i = 0; i < values.size(); ++i) rows_[{track, firstRow + static_cast<int>(i)}] = values[i];
    return *this;
  }

  // Assembles the tables; the Song points into this builder.
  synth::Song song() {
    // Pattern 0 holds in every row; every slot with written rows gets a pattern of its own.
    patterns_.assign(synth::kRowsPerPattern, synth::kRowHold);
    order_.assign(std::size_t{synth::kTrackCount} * synth::kPatternSlots, 0);
    std::map<std::pair<int, int>, int> slotPatterns;
    for (const auto& [where, value] : rows_) {
      const auto [track, row] = where;
      const std::pair<int, int> slot{track, row / synth::kRowsPerPattern};
      auto found = slotPatterns.find(slot);
      if (found == slotPatterns.end()) {
        const int pattern = static_cast<int>(patterns_.size()) / synth::kRowsPerPattern;
        patterns_.insert(patterns_.end(), synth::kRowsPerPattern, synth::kRowHold);
        found = slotPatterns.emplace(slot, pattern).first;
        order_[static_cast<std::size_t>(track) * synth::kPatternSlots + slot.second] =
            static_cast<std::uint8_t>(pattern);
      }
      patterns_[static_cast<std::size_t>(found->second) * synth::kRowsPerPattern +
                row % synth::kRowsPerPattern] = value;
    }
    codes_.clear();
    params_.clear();
    for (const Program& program : programs_) {
      codes_.insert(codes_.end(), program.codes.begin(), program.codes.end());
      codes_.push_back(synth::kUnitEnd);
      params_.insert(params_.end(), program.params.begin(), program.params.end());
    }
    return {patterns_.data(), order_.data(), codes_.data(), params_.data(), delayLengths_.data()};
  }

  std::size_t patternCount() const { return patterns_.size() / synth::kRowsPerPattern; }
  std::size_t codeCount() const { return codes_.size(); }
  std::size_t paramCount() const { return params_.size(); }

 private:
  Program programs_[synth::kVoiceCount];
  std::vector<std::uint16_t> delayLengths_;
  std::map<std::pair<int, int>, std::uint8_t> rows_;
  std::vector<std::uint8_t> patterns_;
  std::vector<std::uint8_t> order_;
  std::vector<std::uint8_t> codes_;
  std::vector<std::uint8_t> params_;
};

// Renders the first frames of a song; blockFrames 1 runs every unit once per sample, so that
// the state after each call is the state after that sample.
inline std::vector<float> renderFrames(const synth::Song& song, std::uint32_t frames,
                                       int blockFrames = synth::kBlockFrames,
                                       bool shortcuts = true) {
  synth::SynthOptions options;
  options.blockFrames = blockFrames;
  options.shortcuts = shortcuts;
  synth::Synth synth(song, options);
  std::vector<float> out(2 * std::size_t{frames});
  synth.render(out.data(), frames);
  return out;
}

// A song that uses every unit and the engine's special paths: an envelope feeding its own gain,
// a ModStore feeding an earlier unit, forward modulation of pitch, phase and cutoff, noise in
// several tracks, voices that finish in the middle of a block, a modulated delay and the
// reverberation-like global banks.
inline SongBuilder richSong() {
  SongBuilder builder;
  using namespace synth;
  builder.delayLengths({300, 211, 157, 101, 67, 401, 503, 97, 89, 1000, 30000});
  // 0: the song's kick (envelope feeding its own gain, shaped pitch envelope).
  builder.program(0, {{1, 7, 1, 4, 7, 6, 2, 6, 8, 9},
                      {0, 32, 96, 76, 128, 128, 2, 0, 70, 30, 64, 128, 32, 128, 80, 49, kDrop,
                       45, 64, 0, 64, 66, 128, kSine, kMultiply, 128, 0}});
  // 1: noise through a band pass and a damped echo.
  builder.program(1, {{1, 2, 6, 3, 5, 8, 9},
                      {0, 40, 0, 20, 100, 64, 64, 0, 64, 64, 128, kNoise, kMultiply, 110, 64, kBand,
                       64, 100, 90, 40, 0, 0, 9, 1, 96, 64}});
  // 2: noise feeding the gain of the envelope two units back (runs sample by sample).
  builder.program(2, {{1, 2, 7, 6, 8, 9},
                      {8, 50, 64, 30, 100, 64, 64, 0, 64, 80, 100, kNoise, 96, 2, kMultiply, 100, 30}});
  // 3: an Lfo moving a ramp's phase, a pulse, a modulated delay.
  builder.program(3, {{1, 2, 7, 6, 2, 2, 6, 5, 6, 8, 9},
                      {16, 60, 80, 50, 90, 100, 64, 0, 64, 64, 100, kSine | kLfo, 110, 36, kDrop,
                       64, 70, 16, 40, 64, 64, kRamp, 76, 60, 0, 48, 90, 50, kPulse, kAdd,
                       80, 64, 100, 64, 60, 40, 0, 1, kMultiply, 90, 40}});
  // 4: an Lfo on a filter's cutoff, a falling saw, every filter output, a crushing shaper.
  builder.program(4, {{1, 2, 7, 6, 2, 3, 4, 6, 8, 9},
                      {4, 70, 40, 60, 100, 40, 64, 0, 64, 64, 128, kSine | kLfo, 100, 44, kDrop,
                       64, 64, 0, 0, 64, 90, kRamp, 60, 50, kLow | kHigh | kBand | kLowMinusHigh,
                       100, 50, kMultiply, 64, 64}});
  // 5: an envelope feeding its own gain, a sine, every stack operation, a short echo that soon
  // falls quiet.
  builder.program(5, {{1, 7, 2, 6, 6, 6, 6, 6, 6, 6, 6, 5, 8, 9},
                      {0, 50, 60, 40, 64, 100, 2, 64, 60, 30, 64, 100, 100, kSine, kDuplicate,
                       kMultiplyKeep, kAddKeep, kSwap, kAdd, kDuplicate, kMultiply, kMultiply, 64,
                       64, 20, 0, 0, 0, 4, 1, 90, 50}});
  // 6: one note into a long line, nothing dry: the voice and the output filter are at rest long
  // before the echo comes out.
  builder.program(6, {{1, 5, 8, 9}, {0, 0, 128, 0, 100, 128, 0, 0, 0, 0, 0, 10, 1, 128, 0}});
  builder.rows(6, 0, {60, kRowNoteOff});
  // Global: sends through two banks, plus the mains.
  builder.program(kGlobalVoice, {{10, 5, 6, 5, 6, 10, 6, 9},
                                 {kSumSend, 40, 128, 120, 64, 0, 0, 1, 4, kSwap, 40, 128, 118, 50,
                                  0, 0, 5, 3, kSwap, kSumMain, kAddPairs, 64, 0}});
  // Rows: notes, holds and note-offs in a fixed pseudo-random order.
  std::uint32_t random = 12345;
  for (int track = 0; track < 6; ++track) {
    std::vector<std::uint8_t> rows;
    for (int row = 0; row < 48; ++row) {
      random = random * 1103515245u + 12345u;
      const std::uint32_t pick = (random >> 16) % 10;
      rows.push_back(pick < 3 ? static_cast<std::uint8_t>(30 + (random >> 8) % 60)
                     : pick < 7 ? kRowHold
                     : pick < 9 ? kRowNoteOff
                                : 200);
    }
    if (track == 5) {
      // A long rest, long enough for the echo and its filter to fall to exact zeros.
      std::fill(rows.begin() + 10, rows.begin() + 32, kRowNoteOff);
    }
    builder.rows(track, 0, rows);
  }
  return builder;
}

}  // namespace synth_test

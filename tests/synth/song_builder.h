// Hand-made songs for the synthesizer tests.
//
// By default every track holds its (never started) voice with a program that only runs an
// Envelope and drops its value, and the global instrument passes the tracks' main sums straight
// out (VoiceSum mains, Output at full level). Tests replace programs and write row values.
#pragma once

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

}  // namespace synth_test

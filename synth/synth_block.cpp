// One block of the song on one thread: the row fetch, the silencing check, the shared noise
// sequence, the unit machine over an instrument, and the global voice with the clip of the final
// frame. The two-thread render (synth_threads.cpp) runs the same pieces on its lanes.
#include <algorithm>
#include <cstring>
#include <iterator>

#include "synth/synth.h"
#include "synth/synth_internal.h"
#include "synth/units.h"

namespace synth {
namespace {

constexpr int kAllVoices[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
static_assert(std::size(kAllVoices) == kVoiceCount);

}  // namespace

void Synth::fetchRow(int track, int row) {
  const int pattern = song_.patternOrder[track * kPatternSlots + row / kRowsPerPattern];
  const std::uint8_t value = song_.patterns[pattern * kRowsPerPattern + row % kRowsPerPattern];
  if (value == kRowHold) return;
  VoiceState& voice = state_.voices[track];
  ++voice.release;
  if (value > kRowHold && value <= kRowLastNote) {   // note-on: the voice starts from nothing
    voice.release = 0;
    std::memset(voice.workspace, 0, sizeof voice.workspace);
    voice.note = value;
  }
}

// The number of samples at the start of the block for which a track's voice keeps its note: the
// silencing check ends it after the sample in which the first Envelope finishes, which can only
// happen while the note is released.
int Synth::audibleSamples(int track) const {
  const VoiceState& voice = state_.voices[track];
  if (voice.note == 0) return 0;
  const std::uint8_t* envelope = plans_[track].firstEnvelope;
  if (voice.release == 0 || envelope == nullptr) return blockFrames_;
  std::int32_t state = envelopeState(voice.workspace);
  float level = voice.workspace[1];
  for (int s = 0; s < blockFrames_; ++s) {
    stepEnvelope(state, level, true, envelope);
    if (state == kFinished) return s + 1;
  }
  return blockFrames_;
}

// Every noise oscillator that runs takes the next value of the one seed, in render order: sample
// by sample, and within a sample voice by voice. Works out where each voice's values start and
// draws the block's values.
// voices: in render order, with their blocks indexed by voice. Voices left out must take no noise
// values (the two-thread render keeps all noise oscillators in one lane).
void Synth::placeNoise(const int* voices, int voiceCount, VoiceBlock* const* blocks) {
  int index = 0;
  for (int s = 0; s < blockFrames_; ++s) {
    for (int v = 0; v < voiceCount; ++v) {
      const int voice = voices[v];
      const int count = plans_[voice].noiseCount;
      VoiceBlock& block = *blocks[voice];
      if (count == 0 || s >= block.audible) continue;
      block.noiseIndex[s] = index;
      index += count;
    }
  }
  for (int i = 0; i < index; ++i) noiseValues_[i] = nextNoise(state_.noiseSeed);
}

// Whether a track's whole instrument can only compute zeros in this block: its voice is silent
// throughout, nothing in it reads other voices, and its delay lines are at rest.
bool Synth::restsThisBlock(int instrument, const VoiceBlock& block) {
  const InstrumentPlan& plan = plans_[instrument];
  if (instrument >= kTrackCount || block.audible != 0 || plan.readsSums) {
    return false;
  }
  for (int unit : plan.delayUnits) {
    if (!delayAtRest(units_[unit])) return false;
  }
  return true;
}

// block: where the voice's units find its audible count and noise places and write its pairs.
void Synth::runInstrument(int instrument, VoiceBlock& block) {
  const InstrumentPlan& plan = plans_[instrument];
  VoiceState& voice = state_.voices[instrument];
  const int frames = blockFrames_;
  UnitContext* units = units_.data() + plan.firstUnit;
  for (int u = 0; u < plan.unitCount; ++u) units[u].voiceBlock = &block;

  // Without an Output unit the pairs keep their values through the block.
  if (!plan.hasOutput) {
    for (int channel = 0; channel < 2; ++channel) {
      std::fill_n(block.send[channel], frames, voice.send[channel]);
      std::fill_n(block.main[channel], frames, voice.main[channel]);
    }
  }

  if (state_.shortcuts && restsThisBlock(instrument, block)) {
    // A silent voice with its lines at rest: every unit would compute zeros. The words its
    // ModStores would zero are read again only after a note-on, which clears them anyway.
    for (int unit : plan.delayUnits) passDelayAtRest(units_[unit], frames);
    if (plan.hasOutput) {
      for (int channel = 0; channel < 2; ++channel) {
        std::fill_n(block.send[channel], frames, 0.0f);
        std::fill_n(block.main[channel], frames, 0.0f);
        voice.send[channel] = 0.0f;
        voice.main[channel] = 0.0f;
      }
    }
    return;
  }

  for (const StoreLink& store : plan.stores) store.values[0] = voice.workspace[store.target];

  for (const Segment& segment : plan.segments) {
    UnitContext* first = units_.data() + segment.firstUnit;
    UnitContext* last = first + segment.unitCount;
    if (!segment.perSample) {
      for (UnitContext* unit = first; unit != last; ++unit) {
        unit->begin = 0;
        unit->end = frames;
        unitTable[unit->code](*unit);
      }
      continue;
    }
    for (int s = 0; s < frames; ++s) {
      for (UnitContext* unit = first; unit != last; ++unit) {
        unit->begin = s;
        unit->end = s + 1;
        unitTable[unit->code](*unit);
      }
    }
  }

  for (const StoreLink& store : plan.stores) voice.workspace[store.target] = store.values[frames];
  for (int channel = 0; channel < 2; ++channel) {
    voice.send[channel] = block.send[channel][frames - 1];
    voice.main[channel] = block.main[channel][frames - 1];
  }
  // Silencing check: the first unit of every track instrument is an Envelope.
  if (instrument < kTrackCount && envelopeState(voice.workspace) == kFinished) voice.note = 0;
}

void Synth::renderBlock() {
  const int frames = blockFrames_;
  if (sample_ == 0) {
    for (int track = 0; track < kTrackCount; ++track) fetchRow(track, tick_);
  }
  for (int track = 0; track < kTrackCount; ++track) {
    state_.blocks[track].audible = audibleSamples(track);
  }
  state_.voices[kGlobalVoice].note = kGlobalNote;
  state_.blocks[kGlobalVoice].audible = frames;
  VoiceBlock* blocks[kVoiceCount];
  for (int voice = 0; voice < kVoiceCount; ++voice) blocks[voice] = &state_.blocks[voice];
  placeNoise(kAllVoices, kVoiceCount, blocks);

  for (int instrument = 0; instrument < kInstrumentCount; ++instrument) {
    runInstrument(instrument, state_.blocks[instrument]);
  }

  const VoiceBlock& global = state_.blocks[kGlobalVoice];
  for (int s = 0; s < frames; ++s) {
    blockOut_[s][0] = static_cast<float>(clip(global.main[0][s]));
    blockOut_[s][1] = static_cast<float>(clip(global.main[1][s]));
  }

  sample_ += frames;
  if (sample_ == kSamplesPerTick) {
    sample_ = 0;
    ++tick_;
  }
}

}  // namespace synth

// The synthesizer engine's front: decoding the programs into unit contexts and instrument plans,
// and handing out frames, block by block or from the two-thread render's ring; and the render of
// the whole song with its progress. One block (rows, silencing, noise, the unit machine, the clip
// of the final frame) is in synth_block.cpp; the two-thread render in synth_threads.cpp.
#include "synth/synth.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "synth/denormals.h"
#include "synth/song_data.h"
#include "synth/synth_internal.h"
#include "synth/units.h"

namespace synth {
namespace {

struct DecodedUnit {
  std::uint8_t code;
  const std::uint8_t* params;
};

using Program = std::vector<DecodedUnit>;

// What the programs take of the pools that the constructor allocates once.
struct PoolSizes {
  int storeCount = 0;
  int lineCount = 0;
  std::size_t ringFloats = 0;
  int noiseCount = 0;
};

// Splits the unit codes and the parameter stream into the 14 programs and counts what they take.
PoolSizes readPrograms(const Song& song, Program (&programs)[kInstrumentCount]) {
  PoolSizes sizes;
  const std::uint8_t* codes = song.unitCodes;
  const std::uint8_t* params = song.unitParams;
  for (Program& program : programs) {
    for (std::uint8_t code = *codes++; code != kUnitEnd; code = *codes++) {
      program.push_back({code, params});
      if (code == kUnitModStore) ++sizes.storeCount;
      if (code == kUnitOscillator && (params[OscillatorParam::kFlags] & kNoise)) {
        ++sizes.noiseCount;
      }
      if (code == kUnitDelay) {
        const int lines = params[DelayParam::kLineCount];
        sizes.lineCount += lines;
        for (int i = 0; i < lines; ++i)
          sizes.ringFloats += song.delayLengths[params[DelayParam::kFirstLength] + i];
      }
      if (code < kUnitCodeCount) params += kUnitParamCounts[code];
    }
  }
  return sizes;
}

// A unit reads a modulation word from the last ModStore before it in the program (same sample),
// else from the last one after it (the previous sample: the units in between must then run
// sample by sample), else from the word itself. units: the program's contexts. Returns, per
// unit, the last unit up to which it must run sample by sample (-1: none).
std::vector<int> linkModulation(const Program& program, UnitContext* units) {
  std::vector<int> perSampleUntil(program.size(), -1);
  for (std::size_t u = 0; u < program.size(); ++u) {
    UnitContext& context = units[u];
    for (int word = 0; word < kSlotWords; ++word) {
      const int target = static_cast<int>(u) * kSlotWords + word;
      int before = -1;
      int after = -1;
      for (std::size_t m = 0; m < program.size(); ++m) {
        if (program[m].code != kUnitModStore ||
            program[m].params[ModStoreParam::kTarget] != target) {
          continue;
        }
        if (m < u) before = static_cast<int>(m);
        if (m > u) after = static_cast<int>(m);
      }
      if (before >= 0) {
        context.modulation[word] = {units[before].storeValues + 1, 1};
      } else if (after >= 0) {
        UnitContext& store = units[after];
        context.modulation[word] = {store.storeValues, 1};
        if (program[u].code == kUnitEnvelope && word == kEnvelopeGainWord &&
            after == static_cast<int>(u) + 1) {
          // An envelope feeding its output back into its own gain: it computes the stored
          // values itself (see UnitContext).
          context.feedbackValues = store.storeValues;
          context.feedbackAmount =
              2.0 * (program[after].params[ModStoreParam::kAmount] * kParamScale) - 1.0;
        } else {
          perSampleUntil[u] = std::max(perSampleUntil[u], after);
        }
      } else {
        context.modulation[word] = {context.slot + word, 0};
      }
    }
  }
  return perSampleUntil;
}

// Segments: maximal runs of units that either all run per block, or run per sample because
// they lie between a unit and a later ModStore feeding it.
void makeSegments(const std::vector<int>& perSampleUntil, InstrumentPlan& plan) {
  for (int u = 0; u < plan.unitCount;) {
    Segment segment{plan.firstUnit + u, 0, perSampleUntil[u] >= 0};
    if (segment.perSample) {
      int last = perSampleUntil[u];
      for (int v = u; v <= last; ++v) last = std::max(last, perSampleUntil[v]);
      segment.unitCount = last - u + 1;
    } else {
      while (u + segment.unitCount < plan.unitCount && perSampleUntil[u + segment.unitCount] < 0) {
        ++segment.unitCount;
      }
    }
    plan.segments.push_back(segment);
    u += segment.unitCount;
  }
}

}  // namespace

Synth::Synth(const Song& song, const SynthOptions& options) : song_(song), options_(options) {
  blockFrames_ = options_.blockFrames;
  if (blockFrames_ < 1 || kBlockFrames % blockFrames_ != 0) blockFrames_ = kBlockFrames;
  blockPosition_ = blockFrames_;
  state_.delayLengths = song_.delayLengths;
  state_.mixedTracks = options_.mixedTracks;
  state_.shortcuts = options_.shortcuts;
  decodePrograms();
  state_.noiseValues = noiseValues_.data();
  makeLanes();
}

Synth::~Synth() {
  stopping_.store(true, std::memory_order_relaxed);
  if (helper_.joinable()) helper_.join();
}

std::vector<int> Synth::laneTracks(int lane) const { return lanes_[lane]->tracks; }

// Reads the 14 programs once and prepares every unit's context: its bytes, slot, stack depth,
// delay lines, noise rank and the sources of its modulation words; then groups the units of each
// instrument into segments.
void Synth::decodePrograms() {
  Program programs[kInstrumentCount];
  const PoolSizes sizes = readPrograms(song_, programs);

  // The pool holds exactly the lines the programs take, each ring as long as its line, plus the
  // record after the last line that keeps the last unit's filter memory.
  delayLines_.resize(static_cast<std::size_t>(sizes.lineCount) + 1);
  ringStorage_.assign(sizes.ringFloats, 0.0f);
  storeValues_.assign(static_cast<std::size_t>(sizes.storeCount) * (kBlockFrames + 1), 0.0f);
  noiseValues_.assign(static_cast<std::size_t>(sizes.noiseCount) * kBlockFrames + 1, 0.0);
  stack_.assign(static_cast<std::size_t>(kStackFloor + kStackRoom) * kBlockFrames, 0.0);

  PoolCursors cursors{delayLines_.data(), ringStorage_.data(), storeValues_.data()};
  bool trackReadsSums = false;
  plans_.resize(kInstrumentCount);
  for (int instrument = 0; instrument < kInstrumentCount; ++instrument) {
    const Program& program = programs[instrument];
    InstrumentPlan& plan = plans_[instrument];
    plan.firstUnit = static_cast<int>(units_.size());
    plan.unitCount = static_cast<int>(program.size());
    if (!program.empty() && program[0].code == kUnitEnvelope) plan.firstEnvelope = program[0].params;
    int depth = 0;
    for (std::size_t u = 0; u < program.size(); ++u) {
      units_.push_back(prepareUnit(instrument, static_cast<int>(u), program[u].code,
                                   program[u].params, depth, cursors));
    }
    if (plan.readsSums && instrument < kTrackCount) trackReadsSums = true;
    makeSegments(linkModulation(program, units_.data() + plan.firstUnit), plan);
  }
  // A track that reads the voice sums sees the other tracks sample by sample.
  if (trackReadsSums) blockFrames_ = 1;
  blockPosition_ = blockFrames_;
}

UnitContext Synth::prepareUnit(int instrument, int index, std::uint8_t code,
                               const std::uint8_t* params, int& depth, PoolCursors& cursors) {
  InstrumentPlan& plan = plans_[instrument];
  VoiceState& voice = state_.voices[instrument];
  UnitContext context;
  context.code = code;
  context.params = params;
  context.slot = voice.workspace + std::min(index, kSlotCount - 1) * kSlotWords;
  context.voice = &voice;
  context.voiceBlock = &state_.blocks[instrument];
  context.synth = &state_;
  context.stack = reinterpret_cast<Block*>(stack_.data()) + kStackFloor;
  context.depth = depth;
  switch (code) {
    case kUnitDelay:
      plan.delayUnits.push_back(static_cast<int>(units_.size()));
      context.delayLines = cursors.delayLine;
      for (int i = 0; i < params[DelayParam::kLineCount]; ++i, ++cursors.delayLine) {
        cursors.delayLine->capacity = song_.delayLengths[params[DelayParam::kFirstLength] + i];
        cursors.delayLine->zeroWrites = cursors.delayLine->capacity;
        cursors.delayLine->ring = cursors.ring;
        cursors.ring += cursors.delayLine->capacity;
      }
      break;
    case kUnitModStore:
      context.storeValues = cursors.storeValues;
      cursors.storeValues += kBlockFrames + 1;
      plan.stores.push_back({context.storeValues, params[ModStoreParam::kTarget]});
      break;
    case kUnitOscillator:
      if (params[OscillatorParam::kFlags] & kNoise) context.noiseRank = plan.noiseCount++;
      break;
    case kUnitOutput:
      plan.hasOutput = true;
      break;
    case kUnitVoiceSum:
      plan.readsSums = true;
      break;
    default:
      break;
  }
  const StackEffect effect = stackEffect(code, params);
  depth = std::clamp(depth - effect.pops + effect.pushes, 0, kStackRoom - 2);
  return context;
}

std::uint32_t Synth::render(float* out, std::uint32_t frameCount) {
  ScopedFlushDenormals flush(options_.flushDenormals);
  const std::uint32_t count = std::min(frameCount, kSongFrames - frame_);
  std::uint32_t done = 0;
  if (helper_.joinable()) {
    // Frames come from the ring of chunks; while the next chunk is not done, help with the work.
    const std::uint32_t chunkFrames = static_cast<std::uint32_t>(chunkFrames_);
    while (done < count) {
      const int chunk = static_cast<int>(frame_ / chunkFrames);
      int idleRounds = 0;
      while ((globalLane_->progress.load(std::memory_order_acquire) >> 1) <= chunk) {
        if (runReadyTask(kCallerThread)) {
          idleRounds = 0;
        } else {
          waitForWork(idleRounds);
        }
      }
      const std::uint32_t chunkStart = static_cast<std::uint32_t>(chunk) * chunkFrames;
      const std::uint32_t chunkEnd = std::min(chunkStart + chunkFrames, kSongFrames);
      const std::uint32_t take = std::min(count - done, chunkEnd - frame_);
      const std::size_t from =
          static_cast<std::size_t>(chunk % kRingChunks) * chunkFrames + (frame_ - chunkStart);
      std::memcpy(out + 2 * std::size_t{done}, ringFrames_.data() + 2 * from,
                  take * 2 * sizeof(float));
      done += take;
      frame_ += take;
      if (frame_ == chunkEnd) chunksHandedOut_.store(chunk + 1, std::memory_order_release);
    }
    return count;
  }
  while (done < count) {
    if (blockPosition_ == blockFrames_) {
      renderBlock();
      blockPosition_ = 0;
    }
    const std::uint32_t take =
        std::min<std::uint32_t>(count - done, static_cast<std::uint32_t>(blockFrames_ - blockPosition_));
    std::memcpy(out + 2 * std::size_t{done}, blockOut_[blockPosition_], take * 2 * sizeof(float));
    blockPosition_ += static_cast<int>(take);
    done += take;
  }
  frame_ += count;
  return count;
}

Song theSong() { return {patterns, patternOrder, unitCodes, unitParams, delayLengths}; }

void renderSong(const Song& song, float* buffer, RenderProgress& progress,
                const SynthOptions& options) {
  // Progress is published 16 times per tick, every 318 frames (7.2 ms of sound), so a player
  // that starts together with the render finds frames ready almost at once.
  constexpr std::uint32_t kPublishesPerTick = 16;
  constexpr std::uint32_t kPublishFrames = kSamplesPerTick / kPublishesPerTick;
  static_assert(kPublishFrames * kPublishesPerTick == kSamplesPerTick);

  const auto synth = std::make_unique<Synth>(song, options);
  std::uint32_t frame = 0;
  for (int tick = 0; tick < kTickCount; ++tick) {
    if (progress.stopRequested.load(std::memory_order_relaxed)) return;
    for (std::uint32_t part = 0; part < kPublishesPerTick; ++part) {
      frame += synth->render(buffer + 2 * std::size_t{frame}, kPublishFrames);
      progress.framesWritten.store(frame, std::memory_order_release);
    }
  }
}

}  // namespace synth

void renderSong(float* buffer) {
  synth::RenderProgress progress;
  synth::renderSong(synth::theSong(), buffer, progress);
}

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
  std::vector<DecodedUnit> programs[kInstrumentCount];
  int storeCount = 0;
  int lineCount = 0;
  std::size_t ringFloats = 0;
  int noiseCount = 0;
  const std::uint8_t* codes = song_.unitCodes;
  const std::uint8_t* params = song_.unitParams;
  for (auto& program : programs) {
    for (std::uint8_t code = *codes++; code != kUnitEnd; code = *codes++) {
      program.push_back({code, params});
      if (code == kUnitModStore) ++storeCount;
      if (code == kUnitOscillator && (params[6] & kNoise)) ++noiseCount;
      if (code == kUnitDelay) {
        lineCount += params[7];
        for (int i = 0; i < params[7]; ++i) ringFloats += song_.delayLengths[params[6] + i];
      }
      if (code < kUnitCodeCount) params += kUnitParamCounts[code];
    }
  }

  // The pool holds exactly the lines the programs take, each ring as long as its line, plus the
  // record after the last line that keeps the last unit's filter memory.
  delayLines_.resize(static_cast<std::size_t>(lineCount) + 1);
  ringStorage_.assign(ringFloats, 0.0f);
  storeValues_.assign(static_cast<std::size_t>(storeCount) * (kBlockFrames + 1), 0.0f);
  noiseValues_.assign(static_cast<std::size_t>(noiseCount) * kBlockFrames + 1, 0.0);
  stack_.assign(static_cast<std::size_t>(kStackFloor + kStackRoom) * kBlockFrames, 0.0);
  Block* stackBottom = reinterpret_cast<Block*>(stack_.data()) + kStackFloor;

  DelayLine* delayCursor = delayLines_.data();
  float* ring = ringStorage_.data();
  float* storeCursor = storeValues_.data();
  bool trackReadsSums = false;
  plans_.resize(kInstrumentCount);

  for (int instrument = 0; instrument < kInstrumentCount; ++instrument) {
    const std::vector<DecodedUnit>& program = programs[instrument];
    InstrumentPlan& plan = plans_[instrument];
    VoiceState& voice = state_.voices[instrument];
    plan.firstUnit = static_cast<int>(units_.size());
    plan.unitCount = static_cast<int>(program.size());
    if (!program.empty() && program[0].code == kUnitEnvelope) plan.firstEnvelope = program[0].params;

    int depth = 0;
    for (std::size_t u = 0; u < program.size(); ++u) {
      const DecodedUnit& unit = program[u];
      UnitContext context;
      context.code = unit.code;
      context.params = unit.params;
      context.slot = voice.workspace + std::min<std::size_t>(u, kSlotCount - 1) * kSlotWords;
      context.voice = &voice;
      context.voiceBlock = &state_.blocks[instrument];
      context.synth = &state_;
      context.stack = stackBottom;
      context.depth = depth;
      switch (unit.code) {
        case kUnitDelay: {
          plan.delayUnits.push_back(static_cast<int>(units_.size()));
          context.delayLines = delayCursor;
          for (int i = 0; i < unit.params[7]; ++i, ++delayCursor) {
            delayCursor->capacity = song_.delayLengths[unit.params[6] + i];
            delayCursor->zeroWrites = delayCursor->capacity;
            delayCursor->ring = ring;
            ring += delayCursor->capacity;
          }
          break;
        }
        case kUnitModStore:
          context.storeValues = storeCursor;
          storeCursor += kBlockFrames + 1;
          plan.stores.push_back({context.storeValues, unit.params[1]});
          break;
        case kUnitOscillator:
          if (unit.params[6] & kNoise) context.noiseRank = plan.noiseCount++;
          break;
        case kUnitOutput:
          plan.hasOutput = true;
          break;
        case kUnitVoiceSum:
          plan.readsSums = true;
          if (instrument < kTrackCount) trackReadsSums = true;
          break;
        default:
          break;
      }
      const StackEffect effect = stackEffect(unit.code, unit.params);
      depth = std::clamp(depth - effect.pops + effect.pushes, 0, kStackRoom - 2);
      units_.push_back(context);
    }

    // A unit reads a modulation word from the last ModStore before it in the program (same
    // sample), else from the last one after it (the previous sample: the units in between must
    // then run sample by sample), else from the word itself.
    std::vector<int> perSampleUntil(program.size(), -1);
    for (std::size_t u = 0; u < program.size(); ++u) {
      UnitContext& context = units_[plan.firstUnit + u];
      for (int word = 0; word < kSlotWords; ++word) {
        const int target = static_cast<int>(u) * kSlotWords + word;
        int before = -1;
        int after = -1;
        for (std::size_t m = 0; m < program.size(); ++m) {
          if (program[m].code != kUnitModStore || program[m].params[1] != target) continue;
          if (m < u) before = static_cast<int>(m);
          if (m > u) after = static_cast<int>(m);
        }
        if (before >= 0) {
          context.modulation[word] = {units_[plan.firstUnit + before].storeValues + 1, 1};
        } else if (after >= 0) {
          UnitContext& store = units_[plan.firstUnit + after];
          context.modulation[word] = {store.storeValues, 1};
          if (program[u].code == kUnitEnvelope && word == 2 && after == static_cast<int>(u) + 1) {
            // An envelope feeding its output back into its own gain: it computes the stored
            // values itself (see UnitContext).
            context.feedbackValues = store.storeValues;
            context.feedbackAmount = 2.0 * (program[after].params[0] * kParamScale) - 1.0;
          } else {
            perSampleUntil[u] = std::max(perSampleUntil[u], after);
          }
        } else {
          context.modulation[word] = {context.slot + word, 0};
        }
      }
    }
    // Segments: maximal runs of units that either all run per block, or run per sample because
    // they lie between a unit and a later ModStore feeding it.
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
  // A track that reads the voice sums sees the other tracks sample by sample.
  if (trackReadsSums) blockFrames_ = 1;
  blockPosition_ = blockFrames_;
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

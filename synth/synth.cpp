// The synthesizer engine: the tick and sample loop (in blocks), the row fetch, the unit machine,
// the silencing check, the shared noise sequence, the global voice and the clip of the final
// frame; and the two-thread render, which runs lanes of tracks ahead of the global instrument.
#include "synth/synth.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <system_error>

#include "synth/denormals.h"
#include "synth/song_data.h"
#include "synth/units.h"

namespace synth {

// A run of units that the engine calls either once for the whole block or once per sample.
struct Segment {
  int firstUnit = 0;
  int unitCount = 0;
  bool perSample = false;
};

// A ModStore's block of values and the workspace word they belong to.
struct StoreLink {
  float* values = nullptr;
  int target = 0;
};

struct InstrumentPlan {
  int firstUnit = 0;
  int unitCount = 0;
  std::vector<Segment> segments;
  std::vector<StoreLink> stores;      // in program order
  int noiseCount = 0;                 // noise oscillators: values taken per audible sample
  bool hasOutput = false;
  bool readsSums = false;             // has a VoiceSum: never all zeros
  std::vector<int> delayUnits;        // indices into the engine's units
  const std::uint8_t* firstEnvelope = nullptr;   // the bytes of an Envelope in slot 0
};

// Tracks rendered together by one task of the two-thread render, with their own value stack.
struct Lane {
  std::vector<int> tracks;
  std::vector<double> stack;
  VoiceBlock* blocks[kVoiceCount] = {};   // per voice: its block in the chunk being rendered
  // Twice the chunks done, plus 1 while a thread renders the next one.
  alignas(64) std::atomic<int> progress{0};
  // The thread that rendered the lane last (-1: none yet). Threads keep to their own lanes while
  // they have ready work, so that a lane's state stays in one core's cache.
  std::atomic<int> owner{-1};
  char padding[64 - 2 * sizeof(std::atomic<int>)] = {};
};

namespace {

constexpr int kInstrumentCount = kTrackCount + 1;
// Stack entries: the values of a valid song, their temporaries, and room on both sides so that
// a faulty program cannot reach outside the stack.
constexpr int kStackRoom = 2 * kStackCapacity;
constexpr int kStackFloor = 4;   // entries below the bottom of the stack

struct DecodedUnit {
  std::uint8_t code;
  const std::uint8_t* params;
};

constexpr int kAllVoices[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
static_assert(std::size(kAllVoices) == kVoiceCount);

// A thread with nothing ready to do waits a little longer each time: a pause in the processor,
// then giving up its time slice, then short sleeps (the other thread may be busy elsewhere, as a
// caller writing a file between two render calls).
constexpr int kCallerThread = 0;   // the thread that calls render
constexpr int kHelperThread = 1;

void waitForWork(int& idleRounds) {
  ++idleRounds;
  if (idleRounds < 64) {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
  } else if (idleRounds < 4096) {
    std::this_thread::yield();
  } else {
    std::this_thread::sleep_for(std::chrono::microseconds(50));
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

// --- Two threads ---------------------------------------------------------------------------------

// Sets up the lanes and the ring and starts the helper thread, when two threads are asked for and
// the song allows it.
void Synth::makeLanes() {
  if (options_.threads < 2 || plans_[kGlobalVoice].noiseCount > 0) return;
  for (int track = 0; track < kTrackCount; ++track) {
    if (plans_[track].readsSums) return;
  }
  auto noiseLane = std::make_unique<Lane>();
  for (int track = 0; track < kTrackCount; ++track) {
    if (plans_[track].noiseCount > 0) {
      noiseLane->tracks.push_back(track);
    } else {
      lanes_.push_back(std::make_unique<Lane>());
      lanes_.back()->tracks.push_back(track);
    }
  }
  if (!noiseLane->tracks.empty()) lanes_.insert(lanes_.begin(), std::move(noiseLane));
  for (auto& lane : lanes_) {
    lane->stack.assign(static_cast<std::size_t>(kStackFloor + kStackRoom) * kBlockFrames, 0.0);
    Block* stackBottom = reinterpret_cast<Block*>(lane->stack.data()) + kStackFloor;
    for (int track : lane->tracks) {
      const InstrumentPlan& plan = plans_[track];
      for (int u = 0; u < plan.unitCount; ++u) units_[plan.firstUnit + u].stack = stackBottom;
    }
  }
  globalLane_ = std::make_unique<Lane>();
  chunkFrames_ = kChunkBlocks * blockFrames_;
  const int blockCount = static_cast<int>(kSongFrames / static_cast<std::uint32_t>(blockFrames_));
  chunkCount_ = (blockCount + kChunkBlocks - 1) / kChunkBlocks;
  ringBlocks_.resize(std::size_t{kRingChunks} * kChunkBlocks * kTrackCount);
  ringFrames_.assign(std::size_t{kRingChunks} * static_cast<std::size_t>(chunkFrames_) * 2, 0.0f);
  try {
    helper_ = std::thread([this] { helperLoop(); });
  } catch (const std::system_error&) {
    // No second thread to be had: render alone. The lanes' stacks serve the tracks as well as
    // the common one would.
  }
}

int Synth::chunkBlockCount(int chunk) const {
  const int blockCount = static_cast<int>(kSongFrames / static_cast<std::uint32_t>(blockFrames_));
  return std::min(kChunkBlocks, blockCount - chunk * kChunkBlocks);
}

// A lane's tracks over one chunk, block by block, into the chunk's ring slot.
void Synth::renderLaneChunk(Lane& lane, int chunk) {
  const int blocks = chunkBlockCount(chunk);
  const int* tracks = lane.tracks.data();
  const int trackCount = static_cast<int>(lane.tracks.size());
  for (int b = 0; b < blocks; ++b) {
    const std::int64_t firstSample =
        (std::int64_t{chunk} * kChunkBlocks + b) * static_cast<std::int64_t>(blockFrames_);
    const bool rowStart = firstSample % kSamplesPerTick == 0;
    const std::size_t slot = static_cast<std::size_t>(chunk % kRingChunks);
    VoiceBlock* row = ringBlocks_.data() + (slot * kChunkBlocks + b) * kTrackCount;
    for (int i = 0; i < trackCount; ++i) {
      const int track = tracks[i];
      if (rowStart) fetchRow(track, static_cast<int>(firstSample / kSamplesPerTick));
      lane.blocks[track] = row + track;
      row[track].audible = audibleSamples(track);
    }
    placeNoise(tracks, trackCount, lane.blocks);
    for (int i = 0; i < trackCount; ++i) runInstrument(tracks[i], row[tracks[i]]);
  }
}

// The global instrument over one chunk, reading the tracks' blocks from the ring and writing the
// chunk's frames into it.
void Synth::renderGlobalChunk(int chunk) {
  const int blocks = chunkBlockCount(chunk);
  const std::size_t slot = static_cast<std::size_t>(chunk % kRingChunks);
  VoiceBlock& block = state_.blocks[kGlobalVoice];
  float* out = ringFrames_.data() + slot * static_cast<std::size_t>(chunkFrames_) * 2;
  for (int b = 0; b < blocks; ++b) {
    state_.trackBlocks = ringBlocks_.data() + (slot * kChunkBlocks + b) * kTrackCount;
    state_.voices[kGlobalVoice].note = kGlobalNote;
    block.audible = blockFrames_;
    runInstrument(kGlobalVoice, block);
    for (int s = 0; s < blockFrames_; ++s, out += 2) {
      out[0] = static_cast<float>(clip(block.main[0][s]));
      out[1] = static_cast<float>(clip(block.main[1][s]));
    }
  }
}

// Claims and runs one task that can run now: the global instrument's next chunk first (it frees
// ring slots and gives frames), else the next chunk of the lane furthest behind among the
// thread's own lanes, else among all lanes (the lane then becomes the thread's own: a thread that
// runs out of work takes lanes over from the other). Returns whether it ran one.
bool Synth::runReadyTask(int thread) {
  int global = globalLane_->progress.load(std::memory_order_acquire);
  const int globalDone = global >> 1;
  if ((global & 1) == 0 && globalDone < chunkCount_ &&
      globalDone < chunksHandedOut_.load(std::memory_order_acquire) + kRingChunks) {
    bool ready = true;
    for (const auto& lane : lanes_) {
      if ((lane->progress.load(std::memory_order_acquire) >> 1) <= globalDone) {
        ready = false;
        break;
      }
    }
    if (ready && globalLane_->progress.compare_exchange_strong(global, global + 1,
                                                                std::memory_order_acquire)) {
      renderGlobalChunk(globalDone);
      globalLane_->progress.store(2 * (globalDone + 1), std::memory_order_release);
      return true;
    }
  }
  Lane* behind = nullptr;
  int behindProgress = 0;
  bool behindOwn = false;
  for (const auto& lane : lanes_) {
    const int progress = lane->progress.load(std::memory_order_acquire);
    const int chunk = progress >> 1;
    // The chunk's ring slot is free once the global instrument has read the chunk before it there.
    if ((progress & 1) != 0 || chunk >= chunkCount_ || chunk >= globalDone + kRingChunks) continue;
    const bool own = lane->owner.load(std::memory_order_relaxed) == thread;
    if (behind == nullptr || (own && !behindOwn) || (own == behindOwn && progress < behindProgress)) {
      behind = lane.get();
      behindProgress = progress;
      behindOwn = own;
    }
  }
  if (behind == nullptr || !behind->progress.compare_exchange_strong(
                               behindProgress, behindProgress + 1, std::memory_order_acquire)) {
    return false;
  }
  behind->owner.store(thread, std::memory_order_relaxed);
  renderLaneChunk(*behind, behindProgress >> 1);
  behind->progress.store(behindProgress + 2, std::memory_order_release);
  return true;
}

// The helper thread: takes ready tasks until the song is done or the Synth goes.
void Synth::helperLoop() {
  ScopedFlushDenormals flush(options_.flushDenormals);
  int idleRounds = 0;
  while (!stopping_.load(std::memory_order_relaxed) &&
         (globalLane_->progress.load(std::memory_order_acquire) >> 1) < chunkCount_) {
    if (runReadyTask(kHelperThread)) {
      idleRounds = 0;
    } else {
      waitForWork(idleRounds);
    }
  }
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

// The two-thread render: lanes of tracks render chunks of blocks ahead into a ring, the global
// instrument follows them, and both threads take whatever task is ready (see Synth in synth.h).
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <memory>
#include <system_error>
#include <thread>

#include "synth/denormals.h"
#include "synth/synth.h"
#include "synth/synth_internal.h"
#include "synth/units.h"

namespace synth {

// A thread with nothing ready to do waits a little longer each time: a pause in the processor,
// then giving up its time slice, then short sleeps (the other thread may be busy elsewhere, as a
// caller writing a file between two render calls).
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

}  // namespace synth

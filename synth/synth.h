// The synthesizer engine: renders a song of 13 tracks and one global instrument into interleaved
// stereo float frames at 44,100 frames per second.
//
// Every sample runs each track's instrument program (a short list of units on a small value
// stack) on that track's voice, then the global instrument, which gathers the tracks' sends and
// mains, adds the reverberation and yields the frame. The engine reads the song only through the
// table pointers of `Song`, so tests can feed hand-made songs; it checks nothing while rendering
// (checkSong in synth/song_check.h tells whether a song keeps the rules the engine relies on).
//
// For speed the units compute a block of samples per call (see Synth); the result is the same,
// sample for sample and bit for bit, as running every unit once per sample. A second thread can
// share the work (SynthOptions::threads); that too gives the same bits.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <thread>
#include <vector>

#include "platform/audio/audio.h"

namespace synth {

// --- Timing -------------------------------------------------------------------------------------
// Frames per second: the rate the sound device plays, which the pitches and the tempo assume.
constexpr int kSampleRate = platform::kAudioFrameRate;
constexpr int kSamplesPerTick = 5088;   // one row: a sixteenth note at 130 beats per minute
constexpr int kRowsPerPattern = 16;
constexpr int kPatternSlots = 141;      // pattern order entries per track
constexpr int kTickCount = kPatternSlots * kRowsPerPattern;                 // 2,256 rows
constexpr std::uint32_t kSongFrames = std::uint32_t{kTickCount} * kSamplesPerTick;  // 11,478,528
constexpr std::uint32_t kSongFloats = kSongFrames * 2;                      // left, right

// Samples computed per unit call. Divides the tick, so rows always start a block.
constexpr int kBlockFrames = 32;
static_assert(kSamplesPerTick % kBlockFrames == 0);

// The two-thread render hands work over in chunks of blocks, through a ring of chunks.
constexpr int kChunkBlocks = 16;
constexpr int kRingChunks = 8;

// --- Voices -------------------------------------------------------------------------------------
constexpr int kTrackCount = 13;
constexpr int kVoiceCount = kTrackCount + 1;
constexpr int kGlobalVoice = kTrackCount;   // the voice of the global instrument
constexpr int kGlobalNote = 13;             // written into the global voice before every run
constexpr int kSlotCount = 32;              // units per instrument at most, one slot each
constexpr int kSlotWords = 8;
constexpr int kWorkspaceWords = kSlotCount * kSlotWords;
constexpr int kStackCapacity = 8;           // values, including the units' temporaries
constexpr std::uint32_t kAllTracks = (1u << kTrackCount) - 1;

// --- Row values ---------------------------------------------------------------------------------
constexpr std::uint8_t kRowNoteOff = 0;
constexpr std::uint8_t kRowHold = 1;
constexpr std::uint8_t kRowLastNote = 127;  // 2 to 127 start a note; 128 to 255 are note-offs

// --- Unit codes ---------------------------------------------------------------------------------
enum UnitCode : std::uint8_t {
  kUnitEnd = 0,
  kUnitEnvelope = 1,
  kUnitOscillator = 2,
  kUnitFilter = 3,
  kUnitHoldShaper = 4,
  kUnitDelay = 5,
  kUnitStackOp = 6,
  kUnitModStore = 7,
  kUnitSplit = 8,
  kUnitOutput = 9,
  kUnitVoiceSum = 10,
  kUnitNoOp = 11,
};
constexpr int kUnitCodeCount = 12;

// Each unit's parameter bytes by their place in its part of the parameter stream; kCount is how
// many it takes. A byte b stands for b / 128 unless the unit reads it as an integer (a code, a
// mask, an index or a count).
struct EnvelopeParam {
  enum : int { kAttack, kDecay, kSustain, kRelease, kGain, kCount };
};
struct OscillatorParam {
  enum : int { kTranspose, kDetune, kPhase, kPulseWidth, kDrive, kGain, kFlags, kCount };
};
struct FilterParam {
  enum : int { kCutoff, kDamping, kOutputs, kCount };
};
struct HoldShaperParam {
  enum : int { kDrive, kResample, kCount };
};
struct DelayParam {
  enum : int {
    kInputGain, kDry, kFeedback, kDamping, kModRate, kModDepth, kFirstLength, kLineCount, kCount
  };
};
struct StackOpParam {
  enum : int { kOperation, kCount };
};
struct ModStoreParam {
  enum : int { kAmount, kTarget, kCount };
};
struct OutputParam {
  enum : int { kMainGain, kSendGain, kCount };
};
struct VoiceSumParam {
  enum : int { kSource, kCount };
};

// Parameter bytes taken by each unit code (End, Split and NoOp take none).
constexpr std::uint8_t kUnitParamCounts[] = {
    0, EnvelopeParam::kCount, OscillatorParam::kCount, FilterParam::kCount,
    HoldShaperParam::kCount, DelayParam::kCount, StackOpParam::kCount, ModStoreParam::kCount,
    0, OutputParam::kCount, VoiceSumParam::kCount, 0};
static_assert(std::size(kUnitParamCounts) == kUnitCodeCount);

// The envelope's slot word that a ModStore adds to its gain.
constexpr int kEnvelopeGainWord = 2;

enum EnvelopeState : std::int32_t {
  kAttack = 0,
  kDecay = 1,
  kSustain = 2,
  kRelease = 3,
  kFinished = 4,
};

enum StackOperation : std::uint8_t {
  kDrop = 1,
  kAdd = 2,
  kMultiply = 3,
  kDuplicate = 4,
  kSwap = 5,
  kAddKeep = 6,
  kMultiplyKeep = 7,
  kAddPairs = 8,
};

// Oscillator flags: exactly one waveform, optionally Lfo.
constexpr std::uint8_t kSine = 1;
constexpr std::uint8_t kRamp = 2;
constexpr std::uint8_t kPulse = 4;
constexpr std::uint8_t kNoise = 8;
constexpr std::uint8_t kLfo = 16;

// Filter outputs, summed.
constexpr std::uint8_t kLow = 1;
constexpr std::uint8_t kHigh = 2;
constexpr std::uint8_t kBand = 4;
constexpr std::uint8_t kLowMinusHigh = 8;

// VoiceSum sources.
constexpr std::uint8_t kSumMain = 0;
constexpr std::uint8_t kSumSend = 8;

// --- Song ---------------------------------------------------------------------------------------
// The five tables of a song. patterns: 16 row values per pattern; patternOrder: 141 pattern
// numbers per track; unitCodes and unitParams: the 14 instrument programs one after another
// (13 tracks, then the global instrument), each ended by code 0; delayLengths: line lengths in
// samples, indexed by a Delay unit's firstLength + line.
struct Song {
  const std::uint8_t* patterns = nullptr;
  const std::uint8_t* patternOrder = nullptr;
  const std::uint8_t* unitCodes = nullptr;
  const std::uint8_t* unitParams = nullptr;
  const std::uint16_t* delayLengths = nullptr;
};

// The composed song of synth/song_data.cpp.
Song theSong();

// --- State --------------------------------------------------------------------------------------
// Aligned to cache lines: voices rendered on different threads never share one.
struct alignas(64) VoiceState {
  std::uint32_t release = 0;   // 0 while the note is held; only zero or not matters
  std::int32_t note = 0;       // 0: silent
  float workspace[kWorkspaceWords] = {};   // slot i (unit i) is words 8i to 8i + 7
  float send[2] = {};          // left, right
  float main[2] = {};
};

// One line of a Delay unit. The ring holds exactly `capacity` samples (the line's length);
// previousInput and previousOutput belong to the Delay unit whose last line is the record
// before this one.
struct DelayLine {
  std::int32_t writePosition = 0;
  float damping = 0;
  float previousInput = 0;
  float previousOutput = 0;
  float modulationPhase = 0;   // used on the first line of a unit
  float* ring = nullptr;
  std::int32_t capacity = 0;
  // Consecutive writes of exactly +0 up to the last block; from `capacity` on the ring holds
  // nothing but zeros, and a quiet input leaves it so.
  std::int32_t zeroWrites = 0;
};

// What a voice shows the units during one block, sample by sample.
struct alignas(64) VoiceBlock {
  int audible = 0;                    // samples [0, audible) hear the note; later ones are silent
  float send[2][kBlockFrames] = {};   // the pairs the Output unit wrote, per sample
  float main[2][kBlockFrames] = {};
  int noiseIndex[kBlockFrames] = {};  // the voice's first noise value, per sample
};

// Everything the units read and write besides their own slot.
struct SynthState {
  VoiceState voices[kVoiceCount];
  VoiceBlock blocks[kVoiceCount];
  const std::uint16_t* delayLengths = nullptr;
  std::int32_t noiseSeed = 1;
  const double* noiseValues = nullptr;      // this block's noise values in render order
  std::uint32_t mixedTracks = kAllTracks;   // tracks that VoiceSum adds up
  // The 13 track blocks that VoiceSum reads: `blocks` itself, or, with two threads, the blocks
  // the tracks wrote for the global instrument's current block.
  const VoiceBlock* trackBlocks = blocks;
  bool shortcuts = true;                    // see SynthOptions
};

struct SynthOptions {
  // Tracks whose pairs reach the global instrument; all of them for the song, one for a stem.
  // Every track is still rendered, so the shared noise sequence stays the same.
  std::uint32_t mixedTracks = kAllTracks;
  // Flush denormal results to zero while rendering (x86 only; elsewhere nothing changes).
  bool flushDenormals = true;
  // Samples per unit call, a divisor of kBlockFrames; 1 runs every unit once per sample.
  int blockFrames = kBlockFrames;
  // Skip work that can only give zeros: delay lines at rest fed zeros, and the whole instrument
  // of a silent voice whose lines are at rest. Off only to show that this changes nothing.
  bool shortcuts = true;
  // Threads that render: 1, or 2 to let a second thread share the work. The tracks fall into
  // lanes that each render ahead on their own (all noise oscillators in one lane, so the shared
  // noise sequence keeps its order; every other track a lane of its own), and the global
  // instrument follows them; the two threads take whatever lane work is ready. The frames are
  // the same bit for bit. A song whose global instrument takes noise values, or in which a track
  // reads the voice sums, is rendered by one thread whatever is asked.
  int threads = 1;
};

struct UnitContext;
struct InstrumentPlan;
struct Lane;
struct PoolCursors;

// The renderer of one song from its first frame on.
//
// The constructor decodes the 14 programs once: each unit's parameter bytes, slot, stack depth,
// delay lines and the sources of its modulation words. Rendering then goes block by block: at
// the start of a tick the rows are fetched; the samples at which each voice falls silent and the
// order in which the noise oscillators take their values are worked out ahead; then every unit
// of every instrument computes the whole block in one call, reached through unitTable. Where a
// ModStore feeds an earlier unit (a value that takes effect in the next sample), the units in
// between run sample by sample. A song in which a track instrument reads the voice sums (which
// see other tracks sample by sample) is rendered with blocks of one sample.
//
// With two threads (SynthOptions::threads) the work of every chunk of kChunkBlocks blocks is split
// into tasks: one per lane of tracks, which writes its tracks' blocks into a ring of chunks, and
// one for the global instrument, which reads them and writes the chunk's frames. A task can run
// once the lane's previous chunk is done and its ring slot is free; the global task of a chunk
// once every lane has done that chunk. The constructor starts a helper thread that takes ready
// tasks until the song is done (or the ring is full); render takes tasks too while it waits for
// its frames. Tasks are claimed and completed with atomic counters; no lock is taken. One thread
// alone is held back by the serial chain of float state in every unit, not by memory; the lanes
// are independent within a chunk, so two threads together spend only a few percent more
// processor time than one (the chunk hand-over, lanes changing threads) and, on an otherwise
// idle two-core machine, take about half the wall time.
//
// All memory is taken by the constructor (and the helper thread started); render allocates
// nothing.
class Synth {
 public:
  explicit Synth(const Song& song, const SynthOptions& options = {});
  ~Synth();
  Synth(const Synth&) = delete;
  Synth& operator=(const Synth&) = delete;

  // Renders the next frames into out (left, right per frame), at most to the end of the song.
  // Returns the number of frames rendered.
  std::uint32_t render(float* out, std::uint32_t frameCount);

  std::uint32_t framesRendered() const { return frame_; }
  // The state after the last computed block (with blockFrames 1: after the last frame). With two
  // threads the tracks may be rendered ahead of the frames handed out, and still running.
  const VoiceState& voice(int index) const { return state_.voices[index]; }
  const SynthState& state() const { return state_; }
  int blockFrames() const { return blockFrames_; }
  // Threads rendering: 1 or 2 (see SynthOptions::threads).
  int threads() const { return helper_.joinable() ? 2 : 1; }
  // Lanes of tracks with two threads (0 with one); lane i renders the tracks laneTracks(i).
  int laneCount() const { return threads() == 2 ? static_cast<int>(lanes_.size()) : 0; }
  std::vector<int> laneTracks(int lane) const;
  int delayLineCount() const { return static_cast<int>(delayLines_.size()); }
  std::size_t delayRingFloats() const { return ringStorage_.size(); }

 private:
  void decodePrograms();
  // The context of unit `index` of the instrument's program: its slot, its place on the stack
  // (depth, updated by what the unit pops and pushes) and its share of the pools.
  UnitContext prepareUnit(int instrument, int index, std::uint8_t code,
                          const std::uint8_t* params, int& depth, PoolCursors& cursors);
  void renderBlock();
  void fetchRow(int track, int row);
  int audibleSamples(int track) const;
  void placeNoise(const int* voices, int voiceCount, VoiceBlock* const* blocks);
  bool restsThisBlock(int instrument, const VoiceBlock& block);
  void runInstrument(int instrument, VoiceBlock& block);

  // Two threads: the lanes, the tasks and the ring of chunks.
  void makeLanes();
  void renderLaneChunk(Lane& lane, int chunk);
  void renderGlobalChunk(int chunk);
  bool runReadyTask(int thread);
  void helperLoop();
  int chunkBlockCount(int chunk) const;

  Song song_;
  SynthOptions options_;
  int blockFrames_ = kBlockFrames;
  SynthState state_;
  std::vector<DelayLine> delayLines_;
  std::vector<float> ringStorage_;
  std::vector<UnitContext> units_;           // the decoded programs, one context per unit
  std::vector<InstrumentPlan> plans_;        // per instrument: its units and how to run them
  std::vector<float> storeValues_;           // per ModStore: the block's values, see units.h
  std::vector<double> noiseValues_;
  std::vector<double> stack_;                // the value stack: entries of kBlockFrames values
  float blockOut_[kBlockFrames][2] = {};
  int blockPosition_ = kBlockFrames;         // frames of blockOut_ already handed out
  std::uint32_t frame_ = 0;
  int tick_ = 0;
  int sample_ = 0;   // within the tick, at the start of the next block

  std::vector<std::unique_ptr<Lane>> lanes_;
  std::unique_ptr<Lane> globalLane_;         // the global instrument's task counter
  std::vector<VoiceBlock> ringBlocks_;       // [chunk slot][block][track]
  std::vector<float> ringFrames_;            // [chunk slot][frame][left, right]
  int chunkCount_ = 0;
  int chunkFrames_ = 0;
  std::atomic<int> chunksHandedOut_{0};      // chunks whose frames render has copied out
  std::atomic<bool> stopping_{false};
  std::thread helper_;
};

// Shared with whoever waits for the render: the frames written so far (published with release
// ordering once per block), and a request to stop early (looked at once per tick).
struct RenderProgress {
  std::atomic<std::uint32_t> framesWritten{0};
  std::atomic<bool> stopRequested{false};
};

// Renders the whole song into buffer (kSongFloats floats), publishing progress as it goes.
void renderSong(const Song& song, float* buffer, RenderProgress& progress,
                const SynthOptions& options = {});

}  // namespace synth

// The worker thread's entry: renders the composed song into buffer, front to back.
void renderSong(float* buffer);

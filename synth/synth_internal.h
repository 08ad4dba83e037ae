// What the synthesizer engine's files share and no one else needs: how an instrument is run
// (its plan), the lanes of the two-thread render, and the stack's size. Only synth/synth.cpp,
// synth_block.cpp and synth_threads.cpp include this header.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "synth/synth.h"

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

// Where the next unit's delay lines, ring storage and ModStore values begin in the pools, while
// the programs are decoded.
struct PoolCursors {
  DelayLine* delayLine;
  float* ring;
  float* storeValues;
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

constexpr int kInstrumentCount = kTrackCount + 1;
// Stack entries: the values of a valid song, their temporaries, and room on both sides so that
// a faulty program cannot reach outside the stack.
constexpr int kStackRoom = 2 * kStackCapacity;
constexpr int kStackFloor = 4;   // entries below the bottom of the stack

// The two threads of the render, as runReadyTask knows them.
constexpr int kCallerThread = 0;   // the thread that calls render
constexpr int kHelperThread = 1;

// Waits a little longer at each call while a thread finds no task ready (see synth_threads.cpp).
void waitForWork(int& idleRounds);

}  // namespace synth

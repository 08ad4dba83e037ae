// Timing marks for the start-up benchmark (tools/bench_startup.py): when the environment asks
// for them (VANTOR_TIMING=1), the show prints one line on standard error at each start-up
// milestone and after every frame of the running show. Quiet otherwise.
#pragma once

class Scene;

// Whether VANTOR_TIMING is set to something other than 0 (read once).
bool timingMarksWanted();

// "[timing] <name> mono_ms=<steady clock> cpu_ms=<process CPU time>", when wanted.
void timingMark(const char* name);

// After a frame of the running show: the scene's place in the running order, its variant, the
// render scale it was drawn at, and the same clocks as timingMark. Marks "first-world" once, after
// the first frame of a scene other than the loading scene.
void timingFrameMark(Scene* scene);

// Where the sample buffer lives, so that the benchmark can tell its share of resident memory.
void timingMemoryMark(const char* name, const void* start, unsigned long long bytes);

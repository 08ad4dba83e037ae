// Large blocks of memory that are cheap to touch for the first time, and the priority of a
// background thread. The show's big images (16 MiB each) and its sample buffer (88 MiB) are
// written once, soon after they are made: with the system's small pages every first touch of a
// page is a fault of its own, which on a 2-core machine costs about 50 ms of CPU per 16 MiB;
// huge pages, where the system offers them, cut that to a few milliseconds.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

// A zero-filled block of at least `bytes` bytes, aligned to 64 bytes, backed by huge pages where
// the system offers them; null when no memory can be had. Free it with freeLargeBlock and the
// same size.
void* allocateLargeBlock(std::size_t bytes);
void freeLargeBlock(void* block, std::size_t bytes);

// Asks for huge pages for the whole pages inside [start, start + bytes) of memory the program
// already owns (a static buffer), before it is first written. A hint: nothing happens where the
// system has no such thing.
void adviseHugePages(void* start, std::size_t bytes);

// The limit on the process's address space in bytes (ulimit -v), or 0 when there is none. Mesa
// and the shader compiler do not tell an allocation that failed under it from other failures.
std::uint64_t addressSpaceLimit();

// Lowers the calling thread's scheduling priority a little, so that it runs on what the threads
// drawing the pictures leave over, yet still gets a share on a busy machine.
void lowerThreadPriority();

}  // namespace platform

// Large blocks on Windows: VirtualAlloc gives zero-filled, page-aligned memory. Large pages need
// a privilege that a viewer's account does not have, so the blocks use normal pages.
#include <windows.h>

#include "platform/os/memory.h"

namespace platform {

void* allocateLargeBlock(std::size_t bytes) {
  if (bytes == 0) return nullptr;
  return VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
}

void freeLargeBlock(void* block, std::size_t /*bytes*/) {
  if (block != nullptr) VirtualFree(block, 0, MEM_RELEASE);
}

void adviseHugePages(void* /*start*/, std::size_t /*bytes*/) {}

// Windows has no limit of this kind on a process's address space.
std::uint64_t addressSpaceLimit() { return 0; }

void lowerThreadPriority() { SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL); }

}  // namespace platform

// Large blocks on POSIX systems: anonymous mappings, with transparent huge pages asked for on
// Linux (madvise), where the kernel usually offers them only to memory that asks.
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>

#include "platform/os/memory.h"

namespace platform {
namespace {

constexpr std::uintptr_t kHugePage = 2u << 20;  // bytes, x86-64

std::size_t pageSize() {
  static const std::size_t size = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  return size;
}

void adviseRange(void* start, std::size_t bytes) {
#ifdef MADV_HUGEPAGE
  // Only whole huge pages can be backed by one; the kernel rounds nothing for us.
  const auto first = (reinterpret_cast<std::uintptr_t>(start) + kHugePage - 1) & ~(kHugePage - 1);
  const auto last = (reinterpret_cast<std::uintptr_t>(start) + bytes) & ~(kHugePage - 1);
  if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
  (void)start;
  (void)bytes;
#endif
}

}  // namespace

void* allocateLargeBlock(std::size_t bytes) {
  if (bytes == 0) return nullptr;
  // Map a huge page more than asked for, so that the block can start on a huge-page boundary.
  const std::size_t length = (bytes + pageSize() - 1) / pageSize() * pageSize() + kHugePage;
  void* mapped = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) return nullptr;
  const auto base = reinterpret_cast<std::uintptr_t>(mapped);
  const auto aligned = (base + kHugePage - 1) & ~(kHugePage - 1);
  // Give back the parts before and after the aligned block.
  if (aligned > base) munmap(mapped, aligned - base);
  const std::uintptr_t end = base + length;
  const std::uintptr_t blockEnd = aligned + (bytes + pageSize() - 1) / pageSize() * pageSize();
  if (end > blockEnd) munmap(reinterpret_cast<void*>(blockEnd), end - blockEnd);
  adviseRange(reinterpret_cast<void*>(aligned), blockEnd - aligned);
  return reinterpret_cast<void*>(aligned);
}

void freeLargeBlock(void* block, std::size_t bytes) {
  if (block == nullptr) return;
  munmap(block, (bytes + pageSize() - 1) / pageSize() * pageSize());
}

void adviseHugePages(void* start, std::size_t bytes) { adviseRange(start, bytes); }

std::uint64_t addressSpaceLimit() {
  rlimit limit{};
  if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return 0;
  return static_cast<std::uint64_t>(limit.rlim_cur);
}

void lowerThreadPriority() {
  // On Linux a thread's nice value is its own (the calling thread when the id is 0). Five steps
  // give it about a third of a normal thread's share of a busy core.
  setpriority(PRIO_PROCESS, 0, 5);
}

}  // namespace platform

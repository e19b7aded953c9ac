/*
 * Linux huge-page support: aligned anonymous mappings that are advised for transparent huge pages,
 * and unmapped with the same size.
 */
#include "platform/huge_pages.h"

#include <sys/mman.h>

#include <cstdint>
#include <new>

namespace talvorine {

void advise_huge_pages(const void* data, std::size_t bytes) {
#ifdef MADV_HUGEPAGE
  const auto begin = reinterpret_cast<std::uintptr_t>(data);
  // first rounds up and last rounds down: begin 0x1F0000 with 0x500000 bytes gives first 0x200000
  // and last 0x600000, so 4 MiB is advised.
  const std::uintptr_t first = (begin + kHugePageBytes - 1) & ~(kHugePageBytes - 1);
  const std::uintptr_t last = (begin + bytes) & ~(kHugePageBytes - 1);
  if (last > first) ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
  (void)data;
  (void)bytes;
#endif
}

void* allocate_huge_block(std::size_t bytes) {
  // Map a huge page more than needed and trim both ends to align the block.
  void* map = ::mmap(nullptr, bytes + kHugePageBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (map == MAP_FAILED) throw std::bad_alloc();
  auto start = reinterpret_cast<std::uintptr_t>(map);
  auto aligned = (start + kHugePageBytes - 1) / kHugePageBytes * kHugePageBytes;
  // Unmaps the slack before the aligned start and the slack after aligned + bytes, which leaves
  // exactly `bytes`. For example, a start 1 MiB past a huge-page boundary loses 1 MiB at each end.
  if (aligned > start) ::munmap(map, aligned - start);
  if (aligned + bytes < start + bytes + kHugePageBytes) {
    ::munmap(reinterpret_cast<void*>(aligned + bytes), start + bytes + kHugePageBytes - (aligned + bytes));
  }
  advise_huge_pages(reinterpret_cast<void*>(aligned), bytes);
  return reinterpret_cast<void*>(aligned);
}

// `bytes` must equal the allocation size, since the mapping was trimmed to exactly that.
void free_huge_block(void* block, std::size_t bytes) { ::munmap(block, bytes); }

}  // namespace talvorine

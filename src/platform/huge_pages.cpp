/*
 * Rounds the range inward to whole 2 MiB pages and advises only those, so madvise never touches
 * bytes outside the caller's block; without MADV_HUGEPAGE it does nothing.
 */
#include "platform/huge_pages.h"

#include <sys/mman.h>

#include <cstdint>

namespace talvorine {

void advise_huge_pages(const void* data, std::size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  const auto begin = reinterpret_cast<std::uintptr_t>(data);
  const std::uintptr_t first = (begin + kHugePageBytes - 1) & ~(kHugePageBytes - 1);
  const std::uintptr_t last = (begin + bytes) & ~(kHugePageBytes - 1);
  if (last > first) ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
  (void)data;
  (void)bytes;
#endif
}

}  // namespace talvorine

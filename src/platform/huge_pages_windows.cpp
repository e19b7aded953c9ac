#include "platform/huge_pages.h"

#include <windows.h>

#include <new>

namespace talvorine {

// Large pages on Windows need a privilege that ordinary users lack; the
// system's own pages serve.
void advise_huge_pages(const void*, std::size_t) {}

void* allocate_huge_block(std::size_t bytes) {
  void* block = ::VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
  if (block == nullptr) throw std::bad_alloc();
  return block;
}

void free_huge_block(void* block, std::size_t) { ::VirtualFree(block, 0, MEM_RELEASE); }

}  // namespace talvorine

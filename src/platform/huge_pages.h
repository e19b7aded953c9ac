// Transparent huge pages for large blocks of fresh memory.
#pragma once

#include <cstddef>

namespace talvorine {

// The size of one huge page on the platforms that have them.
inline constexpr std::size_t kHugePageBytes = std::size_t{2} << 20;

// Asks for the whole huge pages inside [data, data + bytes) to be backed by
// huge pages, so that filling hundreds of megabytes does not take a 4 KiB page
// fault at a time. A hint: it does nothing where the platform lacks it, and a
// refusal is harmless.
void advise_huge_pages(const void* data, std::size_t bytes);

// A block of `bytes` (a multiple of kHugePageBytes) of fresh zeroed memory
// straight from the system, aligned to a huge page where the platform has
// them and advised as above. Throws std::bad_alloc.
void* allocate_huge_block(std::size_t bytes);
// Returns a block of allocate_huge_block(bytes) to the system.
void free_huge_block(void* block, std::size_t bytes);

}  // namespace talvorine

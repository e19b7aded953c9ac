// Random bytes from the operating system's own source.
#pragma once

#include <cstddef>

namespace talvorine {

// Fills `out` with `size` random bytes; false when the system gave fewer.
bool system_random_bytes(void* out, std::size_t size);

}  // namespace talvorine

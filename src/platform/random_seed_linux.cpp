/*
 * One getrandom call; a failed or short read returns false.
 */
#include "platform/random_seed.h"

#include <sys/random.h>

namespace talvorine {

bool system_random_bytes(void* out, std::size_t size) {
  return ::getrandom(out, size, 0) == static_cast<ssize_t>(size);
}

}  // namespace talvorine

/*
 * Uses the system-preferred BCrypt generator, whose length argument is a ULONG.
 */
#include "platform/random_seed.h"

#include <windows.h>
#include <bcrypt.h>

#include <climits>

namespace talvorine {

bool system_random_bytes(void* out, std::size_t size) {
  // A size that a ULONG cannot hold fails outright rather than filling only part of the buffer.
  if (size > ULONG_MAX) return false;
  return BCRYPT_SUCCESS(::BCryptGenRandom(nullptr, static_cast<PUCHAR>(out), static_cast<ULONG>(size),
                                          BCRYPT_USE_SYSTEM_PREFERRED_RNG));
}

}  // namespace talvorine

/*
 * Provides keyed 64-bit hashing for hash tables. A HashKey holds three words drawn from a seed by
 * splitmix, and bytes and word mix their input with those words through a 128-bit multiply and
 * fold. current() returns a per-process key, seeded once from system random bytes,
 * std::random_device or the clock, unless a ScopedHashSeed has stored an override in g_override. A
 * ScopedHashSeed swaps in its own key and puts back the previous pointer when destroyed, so nested
 * ones must end in reverse order.
 */
#include "tokenizer/hash.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <random>

#include "platform/random_seed.h"

namespace talvorine::tok {

namespace {

// The folded 128-bit product of wyhash and rapidhash. With a secret operand on
// each side, no input can be chosen to make it vanish or repeat.
std::uint64_t fold(std::uint64_t a, std::uint64_t b) {
  const unsigned __int128 r = static_cast<unsigned __int128>(a) * b;
  // XORs the low and high halves of the full 128-bit product.
  return static_cast<std::uint64_t>(r) ^ static_cast<std::uint64_t>(r >> 64);
}

std::uint64_t read8(const unsigned char* p) {
  std::uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}

std::uint64_t read4(const unsigned char* p) {
  std::uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

std::uint64_t splitmix(std::uint64_t& state) {
  // Each call advances the state, so from_seed draws three successive and different outputs from
  // one seed.
  std::uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

std::uint64_t random_seed() {
  std::uint64_t seed = 0;
  if (system_random_bytes(&seed, sizeof seed)) return seed;
  try {
    std::random_device device;
    // Two 32-bit draws fill the high and low halves.
    return (static_cast<std::uint64_t>(device()) << 32) ^ device();
  } catch (...) {
    // No entropy source: the clock still differs from run to run.
    return static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
           reinterpret_cast<std::uintptr_t>(&seed);
  }
}

std::atomic<const HashKey*> g_override{nullptr};

}  // namespace

HashKey HashKey::from_seed(std::uint64_t seed) {
  HashKey key;
  for (std::uint64_t& k : key.k_) k = splitmix(seed);
  return key;
}

HashKey HashKey::current() {
  // The acquire load pairs with the exchange and store in ScopedHashSeed, so the key it points to
  // is fully built before it is read.
  if (const HashKey* o = g_override.load(std::memory_order_acquire)) return *o;
  // Initialized once, on first use without an override.
  static const HashKey process = from_seed(random_seed());
  return process;
}

std::uint64_t HashKey::bytes(std::string_view s) const {
  // wyhash's layout of the input, with every constant drawn from the key.
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  const std::size_t len = s.size();
  std::uint64_t seed = k_[0];
  std::uint64_t a = 0, b = 0;
  if (len <= 16) {
    if (len >= 4) {
      // For lengths 4 to 16, mid is (len/8)*4. With len 12, mid is 4: a reads bytes 0-3 and 4-7,
      // and b reads 8-11 and 4-7. Short inputs read overlapping words rather than padding.
      const std::size_t mid = (len >> 3) << 2;
      a = (read4(p) << 32) | read4(p + mid);
      b = (read4(p + len - 4) << 32) | read4(p + len - 4 - mid);
    } else if (len > 0) {
      // For lengths 1 to 3 the first, middle and last bytes are used, possibly the same byte more
      // than once; length 0 leaves a and b zero.
      a = (static_cast<std::uint64_t>(p[0]) << 16) | (static_cast<std::uint64_t>(p[len >> 1]) << 8) | p[len - 1];
    }
  } else {
    std::size_t i = len;
    // Consumes 16-byte blocks while more than 16 bytes remain, so 1 to 16 bytes are left
    // afterwards.
    for (; i > 16; i -= 16, p += 16) seed = fold(read8(p) ^ k_[1], read8(p + 8) ^ seed);
    // These reads cover the last 16 bytes of the input and may reach back into a block already
    // mixed; this is valid because len is above 16.
    a = read8(p + i - 16);
    b = read8(p + i - 8);
  }
  const unsigned __int128 r = static_cast<unsigned __int128>(a ^ k_[1]) * (b ^ seed);
  // len is mixed in so that inputs of different lengths with the same word reads still differ.
  return fold(static_cast<std::uint64_t>(r) ^ k_[2] ^ len, static_cast<std::uint64_t>(r >> 64) ^ k_[1]);
}

std::uint64_t HashKey::word(std::uint64_t v) const {
  // The second operand is v with its halves swapped.
  const unsigned __int128 r = static_cast<unsigned __int128>(v ^ k_[1]) * (((v >> 32) | (v << 32)) ^ k_[0]);
  return fold(static_cast<std::uint64_t>(r) ^ k_[2], static_cast<std::uint64_t>(r >> 64) ^ k_[1]);
}

ScopedHashSeed::ScopedHashSeed(std::uint64_t seed)
    : key_(HashKey::from_seed(seed)), previous_(g_override.exchange(&key_, std::memory_order_acq_rel)) {}

ScopedHashSeed::~ScopedHashSeed() { g_override.store(previous_, std::memory_order_release); }

}  // namespace talvorine::tok

// Keyed hashing for the tables that hold text and ids read from a definition.
//
// The key is drawn at random once per process, so no file can be written
// ahead of time whose entries all land in a few slots of a table (which
// would make loading it quadratic). Each table keeps the key it was made
// with; nothing read from a table depends on its slot order, so results are
// the same under every key.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace talvorine::tok {

class HashKey {
 public:
  // The key for tables made now: the process's random one, or the one a
  // ScopedHashSeed names while it lives.
  static HashKey current();
  static HashKey from_seed(std::uint64_t seed);

  std::uint64_t bytes(std::string_view s) const;
  std::uint64_t word(std::uint64_t v) const;

 private:
  std::uint64_t k_[3] = {};
};

// Hasher for standard containers keyed by text or ids from a file.
struct KeyedHash {
  using is_transparent = void;
  HashKey key = HashKey::current();
  std::size_t operator()(std::string_view s) const { return key.bytes(s); }
  std::size_t operator()(std::uint64_t v) const { return key.word(v); }
};

// Tests: while one lives, tables are made with the key derived from `seed`.
// Not for use while other threads make tables.
class ScopedHashSeed {
 public:
  explicit ScopedHashSeed(std::uint64_t seed);
  ~ScopedHashSeed();
  ScopedHashSeed(const ScopedHashSeed&) = delete;
  ScopedHashSeed& operator=(const ScopedHashSeed&) = delete;

 private:
  HashKey key_;
  const HashKey* previous_;
};

}  // namespace talvorine::tok

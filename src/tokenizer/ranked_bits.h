// A fixed-size bit set that also answers "how many bits are set before i" in
// constant time, so a sparse table can keep one entry per set bit: a count
// per 64-bit word, 1.5 bits of space per bit in all.
//
// x86-64 processors have had a popcount instruction since about 2008, but the
// baseline instruction set lacks it, and std::popcount then calls a library
// routine. The instruction is used when the processor reports it, decided
// once at start-up: one well-predicted branch per count.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace talvorine::tok {

namespace ranked_bits_detail {
#if defined(__x86_64__) && !defined(__POPCNT__)
// Read before static initialisation has set it, it is false: the library
// routine counts then.
inline const bool has_popcnt = [] {
  __builtin_cpu_init();
  return __builtin_cpu_supports("popcnt") != 0;
}();
#endif

inline std::uint32_t popcount(std::uint64_t word) {
#if defined(__x86_64__) && !defined(__POPCNT__)
  if (has_popcnt) {
    std::uint64_t count;
    __asm__("popcnt %1, %0" : "=r"(count) : "rm"(word) : "cc");
    return static_cast<std::uint32_t>(count);
  }
#endif
  return static_cast<std::uint32_t>(std::popcount(word));
}
}  // namespace ranked_bits_detail

class RankedBits {
 public:
  RankedBits() = default;
  explicit RankedBits(std::size_t size) : words_((size + 63) / 64) {}

  void set(std::size_t i) { words_[i / 64] |= std::uint64_t{1} << (i % 64); }
  bool test(std::size_t i) const { return (words_[i / 64] >> (i % 64)) & 1; }

  // Counts the set bits; call once after the last set(), before rank().
  // Returns the number of set bits.
  std::size_t index() {
    before_.resize(words_.size());
    std::uint32_t total = 0;
    for (std::size_t w = 0; w < words_.size(); ++w) {
      before_[w] = total;
      total += ranked_bits_detail::popcount(words_[w]);
    }
    return total;
  }
  // The number of set bits before bit i.
  std::uint32_t rank(std::size_t i) const {
    std::uint64_t below = words_[i / 64] & ((std::uint64_t{1} << (i % 64)) - 1);
    return before_[i / 64] + ranked_bits_detail::popcount(below);
  }

 private:
  std::vector<std::uint64_t> words_;
  std::vector<std::uint32_t> before_;
};

}  // namespace talvorine::tok

// Table keys a hostile definition could be built from: vocabulary texts and
// merge id pairs that all fall into a few slots of a table hashed with the
// tokenizer's former, unkeyed functions (copied here). Loading them must stay
// linear now that the tables are keyed per process.
// Header-only: used by the tokenizer tests and bench/tokenizer_flood.cpp.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace talvorine::testing {

// Vocabulary texts hashed with FNV-1a over 8-byte words and a final avalanche.
inline std::uint64_t unkeyed_text_hash(std::string_view s) {
  std::uint64_t h = 0xcbf29ce484222325ULL ^ s.size();
  std::size_t i = 0;
  for (; i + 8 <= s.size(); i += 8) {
    std::uint64_t w;
    std::memcpy(&w, s.data() + i, 8);
    h = (h ^ w) * 0x100000001b3ULL;
    h ^= h >> 29;
  }
  for (; i < s.size(); ++i) h = (h ^ static_cast<unsigned char>(s[i])) * 0x100000001b3ULL;
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdULL;
  h ^= h >> 33;
  return h;
}

// Slots are the low bits of the hash; tables of up to 2^19 slots see every
// flooding key in the first kFloodBand of them.
constexpr std::uint64_t kFloodSlotMask = (1u << 19) - 1;
constexpr std::uint64_t kFloodBand = 256;

// `n` distinct JSON-safe texts; flooding ones all fall into the band.
inline std::vector<std::string> vocab_keys(std::size_t n, bool flooding) {
  std::vector<std::string> keys;
  keys.reserve(n);
  std::string key;
  for (std::uint64_t counter = 0; keys.size() < n; ++counter) {
    key.assign("k");
    for (std::uint64_t c = counter; c != 0; c /= 36) key += "0123456789abcdefghijklmnopqrstuvwxyz"[c % 36];
    if (!flooding || (unkeyed_text_hash(key) & kFloodSlotMask) < kFloodBand) keys.push_back(key);
  }
  return keys;
}

// {"key": id, ...} with the ids in order.
inline std::string vocab_json(const std::vector<std::string>& keys) {
  std::string out = "{";
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (i > 0) out += ", ";
    out += "\"" + keys[i] + "\": " + std::to_string(i);
  }
  return out + "}";
}

// Id pairs (a, b) that the former merge table's murmur finaliser of a << 32 | b
// sends to slot 0 of every table up to 2^19 slots: the finaliser is a
// bijection, so the pairs are its inverse at multiples of 2^19.
inline std::vector<std::pair<std::uint32_t, std::uint32_t>> flooding_pairs(std::size_t n) {
  constexpr std::uint64_t kMul = 0xff51afd7ed558ccdULL;
  std::uint64_t inverse = kMul;  // Newton's iteration for the inverse modulo 2^64
  for (int i = 0; i < 6; ++i) inverse *= 2 - kMul * inverse;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> pairs;
  for (std::uint64_t i = 1; pairs.size() < n; ++i) {
    std::uint64_t k = i << 19;
    k ^= k >> 33;
    k *= inverse;
    k ^= k >> 33;
    pairs.emplace_back(static_cast<std::uint32_t>(k >> 32), static_cast<std::uint32_t>(k));
  }
  return pairs;
}

}  // namespace talvorine::testing

#include "tokenizer/vocab.h"

#include <cstring>

namespace talvorine::tok {

std::uint64_t hash_bytes(std::string_view s) {
  // FNV-1a over 8-byte words with a final avalanche.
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

namespace {
std::size_t capacity_for(std::size_t n) {
  std::size_t cap = 16;
  while (cap < n * 2) cap *= 2;
  return cap;
}
}  // namespace

void StringIdMap::reserve(std::size_t n) {
  if (capacity_for(n) > slots_.size()) {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(capacity_for(n), Slot{});
    std::size_t mask = slots_.size() - 1;
    for (const Slot& s : old) {
      if (s.len == kEmpty) continue;
      std::size_t i = s.hash & mask;
      while (slots_[i].len != kEmpty) i = (i + 1) & mask;
      slots_[i] = s;
    }
  }
}


std::size_t StringIdMap::probe(std::string_view key, std::uint64_t h) const {
  std::size_t mask = slots_.size() - 1;
  std::size_t i = h & mask;
  while (slots_[i].len != kEmpty) {
    const Slot& s = slots_[i];
    if (s.hash == h && s.len == key.size() &&
        std::memcmp(arena_.data() + s.offset, key.data(), key.size()) == 0) {
      return i;
    }
    i = (i + 1) & mask;
  }
  return i;
}

void StringIdMap::insert(std::string_view key, std::uint32_t id) {
  if (slots_.empty() || (size_ + 1) * 2 > slots_.size()) reserve(size_ + 1);
  std::uint64_t h = hash_bytes(key);
  Slot& slot = slots_[probe(key, h)];
  if (slot.len != kEmpty) {
    slot.id = id;
    return;
  }
  slot = Slot{h, arena_.size(), static_cast<std::uint32_t>(key.size()), id};
  arena_.append(key);
  ++size_;
}

std::optional<std::uint32_t> StringIdMap::find(std::string_view key) const {
  if (slots_.empty()) return std::nullopt;
  const Slot& slot = slots_[probe(key, hash_bytes(key))];
  if (slot.len == kEmpty) return std::nullopt;
  return slot.id;
}

namespace {
std::uint64_t pair_key(std::uint32_t a, std::uint32_t b) {
  return (static_cast<std::uint64_t>(a) << 32) | b;
}
std::uint64_t mix(std::uint64_t k) {
  k ^= k >> 33;
  k *= 0xff51afd7ed558ccdULL;
  k ^= k >> 33;
  return k;
}
}  // namespace

void PairMap::reserve(std::size_t n) {
  if (capacity_for(n) <= slots_.size()) return;
  std::vector<Slot> old = std::move(slots_);
  slots_.assign(capacity_for(n), Slot{});
  std::size_t mask = slots_.size() - 1;
  for (const Slot& s : old) {
    if (s.key == UINT64_MAX) continue;
    std::size_t i = mix(s.key) & mask;
    while (slots_[i].key != UINT64_MAX) i = (i + 1) & mask;
    slots_[i] = s;
  }
}

void PairMap::insert(std::uint32_t a, std::uint32_t b, Merge m) {
  if (pair_key(a, b) == UINT64_MAX) return;  // the empty-slot marker; no real vocabulary reaches it
  if (slots_.empty() || (size_ + 1) * 2 > slots_.size()) reserve(size_ + 1);
  std::uint64_t key = pair_key(a, b);
  std::size_t mask = slots_.size() - 1;
  std::size_t i = mix(key) & mask;
  while (slots_[i].key != UINT64_MAX) {
    if (slots_[i].key == key) {
      slots_[i].merge = m;
      return;
    }
    i = (i + 1) & mask;
  }
  slots_[i] = Slot{key, m};
  ++size_;
}

const PairMap::Merge* PairMap::find(std::uint32_t a, std::uint32_t b) const {
  if (slots_.empty()) return nullptr;
  std::uint64_t key = pair_key(a, b);
  std::size_t mask = slots_.size() - 1;
  std::size_t i = mix(key) & mask;
  while (slots_[i].key != UINT64_MAX) {
    if (slots_[i].key == key) return &slots_[i].merge;
    i = (i + 1) & mask;
  }
  return nullptr;
}

}  // namespace talvorine::tok

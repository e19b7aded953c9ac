/*
 * Implements the vocabulary hash tables: open addressing with linear probing over power-of-two
 * slot arrays, grown to stay at most 60% full. StringIdMap stores each text once in a byte arena;
 * its slots hold the hash, the arena position, the length and the id. It also logs every insert in
 * entries_, which index_ids() sorts and trims for id-to-text lookups. PairMap packs two ids into
 * one 64-bit key and uses UINT64_MAX as the empty marker. Both allocate through allocate_table,
 * which sends large arrays to huge-page blocks.
 */
#include "tokenizer/vocab.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/error.h"
#include "platform/huge_pages.h"

namespace talvorine::tok {

namespace {
// Whole huge pages for a large table.
std::size_t huge_block_size(std::size_t bytes) { return (bytes + kHugePageBytes - 1) / kHugePageBytes * kHugePageBytes; }

// Tables stay at most 60% full: short probe runs, and a table of 150,000
// entries fits in 4 MiB.
std::size_t capacity_for(std::size_t n) {
  // The capacity is a power of two, so slot indices come from masking. n = 9 keeps 16 slots (48 ≥
  // 45); n = 10 needs 32 (48 < 50).
  std::size_t cap = 16;
  while (cap * 3 < n * 5) cap *= 2;
  return cap;
}
}  // namespace

// Small blocks use operator new; blocks of one huge page or more are rounded up to whole pages.
// free_table must receive the same byte count so that it takes the same branch and frees the same
// rounded size; TableAllocator passes the vector's own n.
void* allocate_table(std::size_t bytes) {
  if (bytes < kHugePageBytes) return ::operator new(bytes);
  return allocate_huge_block(huge_block_size(bytes));
}

void free_table(void* p, std::size_t bytes) {
  if (bytes < kHugePageBytes) return ::operator delete(p);
  free_huge_block(p, huge_block_size(bytes));
}

void StringIdMap::reserve(std::size_t n, std::size_t bytes) {
  arena_.reserve(bytes);
  entries_.reserve(n);
}

void StringIdMap::grow() {
  TableVector<Slot> old = std::move(slots_);
  // Sizing for size_ + 1 under the 60% rule gives the new power of two. Old slots are placed again
  // by their stored hash, with no key comparisons, because their texts are already distinct.
  slots_.assign(capacity_for(size_ + 1), Slot{});
  std::size_t mask = slots_.size() - 1;
  for (const Slot& s : old) {
    if (s.text.len == kEmpty) continue;
    std::size_t i = s.hash & mask;
    while (slots_[i].text.len != kEmpty) i = (i + 1) & mask;
    slots_[i] = s;
  }
}

std::size_t StringIdMap::probe(std::string_view key, std::uint32_t h) const {
  std::size_t mask = slots_.size() - 1;
  std::size_t i = h & mask;
  // The loop ends because the load limit always leaves an empty slot.
  while (slots_[i].text.len != kEmpty) {
    const Slot& s = slots_[i];
    // The stored hash is compared first, so most mismatches skip the byte compare.
    if (s.hash == h && s.text.len == key.size() &&
        std::memcmp(arena_.data() + s.text.offset, key.data(), key.size()) == 0) {
      return i;
    }
    i = (i + 1) & mask;
  }
  return i;
}

void StringIdMap::insert(std::string_view key, std::uint32_t id) {
  // Growth comes first so that the slot found below stays valid. It is checked before knowing
  // whether the key is new, so a replacement can also grow the table. With 16 slots, the tenth
  // text triggers growth (50 > 48).
  if (slots_.empty() || (size_ + 1) * 5 > slots_.size() * 3) grow();
  const auto h = static_cast<std::uint32_t>(key_.bytes(key));
  Slot& slot = slots_[probe(key, h)];
  if (slot.text.len != kEmpty) {
    // An existing text keeps its arena bytes; only its id changes.
    slot.id = id;
  } else {
    // Offsets and lengths are 32-bit: the table holds at most 4 GiB of text.
    if (key.size() >= kEmpty || arena_.size() + key.size() > UINT32_MAX) throw Error("vocabulary text too large");
    slot = Slot{h, Text{static_cast<std::uint32_t>(arena_.size()), static_cast<std::uint32_t>(key.size())}, id};
    arena_.insert(arena_.end(), key.begin(), key.end());
    ++size_;
  }
  // Every insert, replacements included, is logged for index_ids().
  entries_.push_back(Entry{slot.text, id});
}

std::optional<std::uint32_t> StringIdMap::find(std::string_view key) const {
  // An empty table has no mask to probe with.
  if (slots_.empty()) return std::nullopt;
  const Slot& slot = slots_[probe(key, static_cast<std::uint32_t>(key_.bytes(key)))];
  if (slot.text.len == kEmpty) return std::nullopt;
  return slot.id;
}

void StringIdMap::index_ids() {
  auto by_id = [](const Entry& a, const Entry& b) { return a.id < b.id; };
  // The stable sort keeps insert order among entries with equal ids.
  if (!std::is_sorted(entries_.begin(), entries_.end(), by_id))
    std::stable_sort(entries_.begin(), entries_.end(), by_id);
  // Of the entries for one id, the last inserted stays.
  auto last =
      std::unique(entries_.rbegin(), entries_.rend(), [](const Entry& a, const Entry& b) { return a.id == b.id; });
  // std::unique over the reversed range keeps the last-inserted entry of each id and packs the
  // kept entries at the end; base() marks where they start. Example: (a,1),(b,2),(c,1) sorts to
  // (a,1),(c,1),(b,2) and leaves (c,1),(b,2).
  entries_.erase(entries_.begin(), last.base());
  entries_.shrink_to_fit();
  // The kept ids are distinct and ascending. A last id of size-1 therefore means they are exactly
  // 0 to size-1 and can be indexed directly.
  dense_ids_ = entries_.empty() || entries_.back().id == entries_.size() - 1;
}

std::optional<std::string_view> StringIdMap::text_of(std::uint32_t id) const {
  const Entry* e = nullptr;
  if (dense_ids_) {
    if (id < entries_.size()) e = &entries_[id];
  } else {
    auto it = std::lower_bound(entries_.begin(), entries_.end(), id,
                               [](const Entry& a, std::uint32_t v) { return a.id < v; });
    if (it != entries_.end() && it->id == id) e = &*it;
  }
  if (e == nullptr) return std::nullopt;
  return view(e->text);
}

namespace {
// The left id fills the high 32 bits. Only the pair (UINT32_MAX, UINT32_MAX) produces the empty
// marker.
std::uint64_t pair_key(std::uint32_t a, std::uint32_t b) { return (static_cast<std::uint64_t>(a) << 32) | b; }
}  // namespace

void PairMap::reserve(std::size_t n) {
  // The table only ever grows. The rehash hashes each key again with the new mask.
  if (capacity_for(n) <= slots_.size()) return;
  TableVector<Slot> old = std::move(slots_);
  slots_.assign(capacity_for(n), Slot{});
  std::size_t mask = slots_.size() - 1;
  for (const Slot& s : old) {
    if (s.key == UINT64_MAX) continue;
    std::size_t i = slot_of(s.key);
    while (slots_[i].key != UINT64_MAX) i = (i + 1) & mask;
    slots_[i] = s;
  }
}

void PairMap::insert(std::uint32_t a, std::uint32_t b, Merge m) {
  if (pair_key(a, b) == UINT64_MAX) return;  // the empty-slot marker; no real vocabulary reaches it
  // Keeps the load at most 60%, as StringIdMap does, so probes always end.
  if (slots_.empty() || (size_ + 1) * 5 > slots_.size() * 3) reserve(size_ + 1);
  std::uint64_t key = pair_key(a, b);
  std::size_t mask = slots_.size() - 1;
  std::size_t i = slot_of(key);
  while (slots_[i].key != UINT64_MAX) {
    // A pair inserted again replaces its merge.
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
  std::size_t i = slot_of(key);
  while (slots_[i].key != UINT64_MAX) {
    if (slots_[i].key == key) return &slots_[i].merge;
    i = (i + 1) & mask;
  }
  return nullptr;
}

}  // namespace talvorine::tok

// Hash tables for vocabularies: token text to id, and id pairs to a merge.
// Open addressing over flat arrays keeps lookups cheap on the encoding path;
// the hash is keyed (tokenizer/hash.h), so a file cannot choose the slots.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tokenizer/hash.h"

namespace talvorine::tok {

// Memory for large tables: blocks of 2 MiB or more go on huge pages where the
// system offers them (one page fault and one TLB entry per 2 MiB, not per 4 KiB).
void* allocate_table(std::size_t bytes);
void free_table(void* p, std::size_t bytes);

template <class T>
struct TableAllocator {
  using value_type = T;
  TableAllocator() = default;
  template <class U>
  TableAllocator(const TableAllocator<U>&) {}
  T* allocate(std::size_t n) { return static_cast<T*>(allocate_table(n * sizeof(T))); }
  void deallocate(T* p, std::size_t n) { free_table(p, n * sizeof(T)); }
  friend bool operator==(const TableAllocator&, const TableAllocator&) { return true; }
};
template <class T>
using TableVector = std::vector<T, TableAllocator<T>>;

// Token text <-> id. The texts live in one string table. Inserting an
// existing text replaces its id; an id given to several texts names the last.
class StringIdMap {
 public:
  // Room for `n` texts of `bytes` bytes in all: address space only, which
  // fills as texts are inserted (the counts may come from a file not yet
  // checked). The slots grow with the distinct texts.
  void reserve(std::size_t n, std::size_t bytes = 0);
  void insert(std::string_view key, std::uint32_t id);
  std::optional<std::uint32_t> find(std::string_view key) const;
  std::size_t size() const { return size_; }

  // Readies text_of(); call it once, after the last insert.
  void index_ids();
  // The text that `id` names.
  std::optional<std::string_view> text_of(std::uint32_t id) const;

 private:
  static constexpr std::uint32_t kEmpty = UINT32_MAX;
  // A text in the string table.
  struct Text {
    std::uint32_t offset;
    std::uint32_t len;
  };
  struct Slot {
    std::uint32_t hash = 0;  // the low bits of the text's hash
    Text text{0, kEmpty};
    std::uint32_t id = 0;
  };
  // One insert; after index_ids(), one per id, sorted by id.
  struct Entry {
    Text text;
    std::uint32_t id;
  };
  // Doubles the slots, or makes the first ones.
  void grow();
  // The slot that holds `key` (hash `h`), or the empty slot where it would go.
  std::size_t probe(std::string_view key, std::uint32_t h) const;
  std::string_view view(Text t) const { return std::string_view(arena_.data() + t.offset, t.len); }

  HashKey key_ = HashKey::current();
  TableVector<Slot> slots_;
  TableVector<char> arena_;
  TableVector<Entry> entries_;
  bool dense_ids_ = false;  // entries_[i].id == i
  std::size_t size_ = 0;
};

// (left id, right id) -> (rank, merged id).
class PairMap {
 public:
  struct Merge {
    std::uint32_t rank;
    std::uint32_t id;
  };
  void reserve(std::size_t n);
  void insert(std::uint32_t a, std::uint32_t b, Merge m);
  const Merge* find(std::uint32_t a, std::uint32_t b) const;
  std::size_t size() const { return size_; }

 private:
  struct Slot {
    std::uint64_t key = UINT64_MAX;
    Merge merge{};
  };
  std::size_t slot_of(std::uint64_t key) const { return key_.word(key) & (slots_.size() - 1); }

  HashKey key_ = HashKey::current();
  TableVector<Slot> slots_;
  std::size_t size_ = 0;
};

}  // namespace talvorine::tok

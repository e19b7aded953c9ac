// Hash tables for vocabularies: token text to id, and id pairs to a merge.
// Open addressing over flat arrays keeps lookups cheap on the encoding path.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace talvorine::tok {

std::uint64_t hash_bytes(std::string_view s);

// Token text -> id. Inserting an existing text replaces its id.
class StringIdMap {
 public:
  void reserve(std::size_t n);
  void insert(std::string_view key, std::uint32_t id);
  std::optional<std::uint32_t> find(std::string_view key) const;
  std::size_t size() const { return size_; }

  template <class F>
  void for_each(F&& f) const {
    for (const Slot& s : slots_) {
      if (s.len != kEmpty) f(std::string_view(arena_.data() + s.offset, s.len), s.id);
    }
  }

 private:
  static constexpr std::uint32_t kEmpty = UINT32_MAX;
  struct Slot {
    std::uint64_t hash = 0;
    std::uint64_t offset = 0;
    std::uint32_t len = kEmpty;
    std::uint32_t id = 0;
  };
  // The slot that holds `key` (hash `h`), or the empty slot where it would go.
  std::size_t probe(std::string_view key, std::uint64_t h) const;

  std::vector<Slot> slots_;
  std::string arena_;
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
  std::vector<Slot> slots_;
  std::size_t size_ = 0;
};

}  // namespace talvorine::tok

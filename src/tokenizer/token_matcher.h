// Longest-prefix lookup over a fixed set of byte strings: a path-compressed
// trie whose edge labels point into one copy of the strings, so it costs a few
// words per string plus the strings themselves, and builds in O(n log n).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace talvorine::tok {

class TokenMatcher {
 public:
  struct Match {
    std::size_t length;
    std::uint32_t value;
  };

  TokenMatcher() { root_child_.fill(kNone); }
  // Empty keys are ignored; of equal keys the first one keeps its value.
  explicit TokenMatcher(const std::vector<std::pair<std::string_view, std::uint32_t>>& keys);

  bool empty() const { return nodes_.empty(); }
  // Whether some key starts with byte `c` (a cheap filter before longest_at).
  bool may_start(unsigned char c) const { return root_child_[c] != kNone; }
  // The longest key that is a prefix of text[pos..], if any.
  std::optional<Match> longest_at(std::string_view text, std::size_t pos) const;

 private:
  static constexpr std::uint32_t kNone = UINT32_MAX;
  struct Node {
    std::uint64_t label = 0;        // offset of the edge label in arena_
    std::uint32_t label_len = 0;    // bytes on the edge into this node (at least 1)
    std::uint32_t value = kNone;    // the key ending here
    std::uint32_t first_child = 0;  // children are contiguous, ordered by first byte
    std::uint32_t child_count = 0;
  };
  std::uint32_t child(const Node& node, unsigned char c) const;

  std::string arena_;                          // every distinct key once
  std::vector<Node> nodes_;                    // the root is implicit, see root_child_
  std::vector<unsigned char> first_byte_;      // first label byte of each node
  std::array<std::uint32_t, 256> root_child_;  // node of the edge that starts with each byte
};

}  // namespace talvorine::tok

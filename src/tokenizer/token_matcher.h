// The longest of a fixed set of byte strings that starts at each position of a
// text, found in one pass over the text whatever the strings: an Aho-Corasick
// automaton over the reversed strings, fed the text from its end. At each
// position its state is the longest text from there on that ends some string,
// and its failure links lead to the longest string that text starts with.
//
// The trie is path-compressed and its edge labels point into one copy of the
// reversed strings. Each byte of that copy on an edge is a state (the prefix
// that ends with it) with a four-byte failure link; nodes and the states that
// end a string are looked up by rank in bit sets, so the tables cost about five
// and a half bytes per string byte. They build in time linear in the total
// length, after a sort.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tokenizer/ranked_bits.h"

namespace talvorine::tok {

class TokenMatcher {
 public:
  struct Match {
    std::size_t start;
    std::uint32_t length;
    std::uint32_t value;
  };

  TokenMatcher() { root_child_.fill(kNone); }
  // Empty keys are ignored; of equal keys the first one keeps its value.
  explicit TokenMatcher(const std::vector<std::pair<std::string_view, std::uint32_t>>& keys);

  bool empty() const { return label_.empty(); }
  // For each position of `text` where some key starts, the longest such key,
  // in order of position. Time linear in the text.
  std::vector<Match> starts(std::string_view text) const;

 private:
  static constexpr std::uint32_t kNone = UINT32_MAX;      // no node, key or state
  static constexpr std::uint32_t kRoot = UINT32_MAX - 1;  // the empty prefix; other states are arena offsets
  // What lies below the end of a node's edge label.
  struct Node {
    std::uint32_t first_child = 0;  // children are contiguous, ordered by first byte
    std::uint32_t child_count = 0;
    std::uint32_t key = kNone;  // the key ending here, an index in keys_
  };
  struct Key {
    std::uint32_t length;
    std::uint32_t value;
  };

  // The state after `state` reads byte c, kNone when the trie has no such edge.
  std::uint32_t child(std::uint32_t state, unsigned char c) const;
  // The state after `state` reads byte c, following failure links.
  std::uint32_t step(std::uint32_t state, unsigned char c) const;
  // Calls visit(parent, state) for every state but the root, parents first.
  template <class Visit>
  void for_each_state(Visit visit) const;

  std::string arena_;                          // every key reversed
  std::vector<Key> keys_;                      // distinct keys, in byte order of the reversed text
  std::vector<std::uint32_t> label_;           // per node (the root is implicit): offset of its edge label
  std::vector<unsigned char> first_byte_;      // per node: first label byte
  std::array<std::uint32_t, 256> root_child_;  // node of the edge that starts with each byte
  std::vector<std::uint32_t> fail_;            // per arena byte: the state of its longest proper suffix
  RankedBits node_end_;                        // arena bytes that end a node's label...
  std::vector<Node> ends_;                     // ... and what lies below them, in arena order
  RankedBits has_key_;                         // states with a key as a suffix...
  std::vector<std::uint32_t> longest_key_;     // ... and the longest such key, in arena order
};

}  // namespace talvorine::tok

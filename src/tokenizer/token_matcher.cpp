#include "tokenizer/token_matcher.h"

#include <algorithm>
#include <cstring>

#include "platform/error.h"

namespace talvorine::tok {

TokenMatcher::TokenMatcher(const std::vector<std::pair<std::string_view, std::uint32_t>>& keys) {
  root_child_.fill(kNone);
  // Distinct keys in byte order; of equal keys the first given wins. The first
  // eight bytes, big-endian, decide most comparisons without touching the keys.
  struct Item {
    std::uint64_t head;
    std::uint32_t key;
  };
  std::vector<Item> items;
  items.reserve(keys.size());
  for (std::size_t i = 0; i < keys.size(); ++i) {
    std::string_view k = keys[i].first;
    if (k.empty()) continue;
    if (k.size() >= kNone) throw Error("added token too long");
    std::uint64_t head = 0;
    for (std::size_t b = 0; b < 8; ++b) head = head << 8 | (b < k.size() ? static_cast<unsigned char>(k[b]) : 0u);
    items.push_back(Item{head, static_cast<std::uint32_t>(i)});
  }
  std::sort(items.begin(), items.end(), [&](const Item& a, const Item& b) {
    if (a.head != b.head) return a.head < b.head;
    if (int c = keys[a.key].first.compare(keys[b.key].first); c != 0) return c < 0;
    return a.key < b.key;
  });
  std::vector<std::uint32_t> order;
  order.reserve(items.size());
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i == 0 || items[i].head != items[i - 1].head || keys[items[i].key].first != keys[items[i - 1].key].first) {
      order.push_back(items[i].key);
    }
  }
  items = {};
  if (order.empty()) return;

  std::size_t total = 0;
  for (std::uint32_t k : order) total += keys[k].first.size();
  arena_.reserve(total);
  std::vector<std::uint64_t> offset(order.size());
  for (std::size_t i = 0; i < order.size(); ++i) {
    offset[i] = arena_.size();
    arena_ += keys[order[i]].first;
  }
  auto key = [&](std::size_t i) { return std::string_view(arena_).substr(offset[i], keys[order[i]].first.size()); };

  // Each task creates the children of `parent` (kNone: the root) for the sorted
  // keys [lo, hi), which share their first `depth` bytes and are all longer.
  // A node's key range holds every key below it, and a key lies below at most
  // one node per byte, so the scans add up to the total key length.
  struct Task {
    std::uint32_t parent;
    std::size_t lo, hi, depth;
  };
  std::vector<Task> tasks{{kNone, 0, order.size(), 0}};
  while (!tasks.empty()) {
    Task t = tasks.back();
    tasks.pop_back();
    auto first = static_cast<std::uint32_t>(nodes_.size());
    for (std::size_t g0 = t.lo; g0 < t.hi;) {
      unsigned char c = static_cast<unsigned char>(key(g0)[t.depth]);
      std::size_t g1 = g0 + 1;
      while (g1 < t.hi && static_cast<unsigned char>(key(g1)[t.depth]) == c) ++g1;
      // Sorted keys: the group's common prefix is that of its first and last key.
      std::string_view a = key(g0), b = key(g1 - 1);
      std::size_t end = t.depth + 1;
      while (end < a.size() && end < b.size() && a[end] == b[end]) ++end;
      Node node;
      node.label = offset[g0] + t.depth;
      node.label_len = static_cast<std::uint32_t>(end - t.depth);
      std::size_t rest = g0;
      if (a.size() == end) node.value = keys[order[rest++]].second;  // the shortest sorts first
      auto index = static_cast<std::uint32_t>(nodes_.size());
      nodes_.push_back(node);
      first_byte_.push_back(c);
      if (t.parent == kNone) root_child_[c] = index;
      if (rest < g1) tasks.push_back(Task{index, rest, g1, end});
      g0 = g1;
    }
    if (t.parent != kNone) {
      nodes_[t.parent].first_child = first;
      nodes_[t.parent].child_count = static_cast<std::uint32_t>(nodes_.size()) - first;
    }
  }
  nodes_.shrink_to_fit();
  first_byte_.shrink_to_fit();
}

std::uint32_t TokenMatcher::child(const Node& node, unsigned char c) const {
  auto begin = first_byte_.begin() + node.first_child;
  auto end = begin + node.child_count;
  auto it = std::lower_bound(begin, end, c);
  return it != end && *it == c ? static_cast<std::uint32_t>(it - first_byte_.begin()) : kNone;
}

std::optional<TokenMatcher::Match> TokenMatcher::longest_at(std::string_view text, std::size_t pos) const {
  if (pos >= text.size()) return std::nullopt;
  std::string_view rest = text.substr(pos);
  std::optional<Match> best;
  std::size_t depth = 0;
  for (std::uint32_t n = root_child_[static_cast<unsigned char>(rest[0])]; n != kNone;) {
    const Node& node = nodes_[n];
    if (node.label_len > rest.size() - depth ||
        std::memcmp(arena_.data() + node.label, rest.data() + depth, node.label_len) != 0) {
      break;
    }
    depth += node.label_len;
    if (node.value != kNone) best = Match{depth, node.value};
    if (depth == rest.size() || node.child_count == 0) break;
    n = child(node, static_cast<unsigned char>(rest[depth]));
  }
  return best;
}

}  // namespace talvorine::tok

#include "tokenizer/token_matcher.h"

#include <algorithm>

#include "platform/error.h"

namespace talvorine::tok {

TokenMatcher::TokenMatcher(const std::vector<std::pair<std::string_view, std::uint32_t>>& keys) {
  root_child_.fill(kNone);
  if (keys.size() >= kNone) throw Error("added tokens: too many");

  // The distinct keys in byte order of their reversed text; of equal keys the
  // first given wins. The last eight bytes, read backwards, decide most
  // comparisons without touching the keys.
  auto reversed_less = [](std::string_view a, std::string_view b) {
    return std::lexicographical_compare(a.rbegin(), a.rend(), b.rbegin(), b.rend(), [](char x, char y) {
      return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
    });
  };
  struct Item {
    std::uint64_t head;
    std::uint32_t key;
    std::uint32_t length;
  };
  std::vector<Item> items;
  items.reserve(keys.size());
  for (std::size_t i = 0; i < keys.size(); ++i) {
    std::string_view k = keys[i].first;
    if (k.empty()) continue;
    if (k.size() >= kRoot) throw Error("added token too long");
    std::uint64_t head = 0;
    for (std::size_t b = 0; b < 8; ++b)
      head = head << 8 | (b < k.size() ? static_cast<unsigned char>(k[k.size() - 1 - b]) : 0u);
    items.push_back(Item{head, static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(k.size())});
  }
  std::sort(items.begin(), items.end(), [&](const Item& a, const Item& b) {
    if (a.head != b.head) return a.head < b.head;
    std::string_view x = keys[a.key].first, y = keys[b.key].first;
    if (x != y) return reversed_less(x, y);
    return a.key < b.key;
  });
  auto last = std::unique(items.begin(), items.end(), [&](const Item& a, const Item& b) {
    return a.head == b.head && keys[a.key].first == keys[b.key].first;
  });
  items.erase(last, items.end());
  if (items.empty()) return;

  // The arena holds them reversed in that order, so that a subtree's labels
  // lie together and each level of the trie is one sweep over the arena.
  std::size_t total = 0;
  for (const Item& item : items) total += item.length;
  if (total >= kRoot) throw Error("added token too long");
  arena_.reserve(total);
  keys_.reserve(items.size());
  std::vector<std::uint32_t> offset(items.size());
  for (std::size_t i = 0; i < items.size(); ++i) {
    // Sorted, the keys are read in no order of memory: fetch ahead.
    if (i + 16 < items.size()) __builtin_prefetch(&keys[items[i + 16].key]);
    if (i + 8 < items.size()) __builtin_prefetch(keys[items[i + 8].key].first.data());
    std::string_view k = keys[items[i].key].first;
    offset[i] = static_cast<std::uint32_t>(arena_.size());
    arena_.append(k.rbegin(), k.rend());
    keys_.push_back(Key{static_cast<std::uint32_t>(k.size()), keys[items[i].key].second});
  }
  items = {};
  auto text = [&](std::size_t i) { return std::string_view(arena_).substr(offset[i], keys_[i].length); };

  // Each task creates the children of `parent` (kNone: the root) for the sorted
  // keys [lo, hi), which share their first `depth` bytes and are all longer.
  // A node's key range holds every key below it, and a key lies below at most
  // one node per byte, so the scans add up to the total key length.
  struct Task {
    std::uint32_t parent;
    std::size_t lo, hi, depth;
  };
  // Per node, in order of creation: what lies below it, and where its label ends.
  std::vector<Node> below;
  std::vector<std::uint32_t> label_end;
  std::vector<Task> tasks{{kNone, 0, keys_.size(), 0}};
  while (!tasks.empty()) {
    Task t = tasks.back();
    tasks.pop_back();
    auto first = static_cast<std::uint32_t>(below.size());
    for (std::size_t g0 = t.lo; g0 < t.hi;) {
      unsigned char c = static_cast<unsigned char>(text(g0)[t.depth]);
      std::size_t g1 = g0 + 1;
      while (g1 < t.hi && static_cast<unsigned char>(text(g1)[t.depth]) == c) ++g1;
      // Sorted keys: the group's common prefix is that of its first and last key.
      std::string_view a = text(g0), b = text(g1 - 1);
      std::size_t end = t.depth + 1;
      while (end < a.size() && end < b.size() && a[end] == b[end]) ++end;
      Node node;
      std::size_t rest = g0;
      if (a.size() == end) node.key = static_cast<std::uint32_t>(rest++);  // the shortest sorts first
      auto index = static_cast<std::uint32_t>(below.size());
      below.push_back(node);
      label_.push_back(offset[g0] + static_cast<std::uint32_t>(t.depth));
      label_end.push_back(offset[g0] + static_cast<std::uint32_t>(end) - 1);
      first_byte_.push_back(c);
      if (t.parent == kNone) root_child_[c] = index;
      if (rest < g1) tasks.push_back(Task{index, rest, g1, end});
      g0 = g1;
    }
    if (t.parent != kNone) {
      below[t.parent].first_child = first;
      below[t.parent].child_count = static_cast<std::uint32_t>(below.size()) - first;
    }
  }
  offset = {};
  label_.shrink_to_fit();
  first_byte_.shrink_to_fit();

  // Node labels do not overlap, so each arena byte ends at most one. A search
  // finds what lies below a node by the rank of its label's end: `below` is
  // permuted into that order in place.
  node_end_ = RankedBits(arena_.size());
  for (std::uint32_t e : label_end) node_end_.set(e);
  node_end_.index();
  for (std::uint32_t& e : label_end) e = node_end_.rank(e);
  for (std::uint32_t i = 0; i < below.size(); ++i) {
    while (label_end[i] != i) {
      std::uint32_t j = label_end[i];
      std::swap(below[i], below[j]);
      std::swap(label_end[i], label_end[j]);
    }
  }
  label_end = {};
  ends_ = std::move(below);
  ends_.shrink_to_fit();
  auto own_key = [&](std::uint32_t state) { return node_end_.test(state) ? ends_[node_end_.rank(state)].key : kNone; };

  // Failure links, then the longest key ending each state: both come from
  // states nearer the root. The states with a key are kept in the order they
  // are reached, so that the second step need not walk the trie again.
  fail_.assign(arena_.size(), kRoot);
  has_key_ = RankedBits(arena_.size());
  std::vector<std::uint32_t> keyed;
  for_each_state([&](std::uint32_t parent, std::uint32_t state) {
    std::uint32_t fail = parent == kRoot ? kRoot : step(fail_[parent], static_cast<unsigned char>(arena_[state]));
    fail_[state] = fail;
    if (own_key(state) != kNone || (fail != kRoot && has_key_.test(fail))) {
      has_key_.set(state);
      keyed.push_back(state);
    }
  });
  longest_key_.resize(has_key_.index());
  for (std::uint32_t state : keyed) {
    std::uint32_t key = own_key(state);
    longest_key_[has_key_.rank(state)] = key != kNone ? key : longest_key_[has_key_.rank(fail_[state])];
  }
}

template <class Visit>
void TokenMatcher::for_each_state(Visit visit) const {
  // Level by level: the queues hold at most two levels, each at most one state per key.
  std::vector<std::uint32_t> level, next;
  auto reach = [&](std::uint32_t parent, std::uint32_t state) {
    visit(parent, state);
    next.push_back(state);
  };
  for (std::uint32_t n : root_child_) {
    if (n != kNone) reach(kRoot, label_[n]);
  }
  while (!next.empty()) {
    std::swap(level, next);
    next.clear();
    // A level of one state inside an edge label (the tail of the longest key,
    // or all of a lone long key): walk the label without the queues.
    if (level.size() == 1) {
      while (!node_end_.test(level[0])) {
        visit(level[0], level[0] + 1);
        ++level[0];
      }
    }
    for (std::uint32_t state : level) {
      if (!node_end_.test(state)) {
        reach(state, state + 1);
        continue;
      }
      const Node& node = ends_[node_end_.rank(state)];
      for (std::uint32_t i = 0; i < node.child_count; ++i) reach(state, label_[node.first_child + i]);
    }
  }
}

std::uint32_t TokenMatcher::child(std::uint32_t state, unsigned char c) const {
  if (state == kRoot) {
    std::uint32_t n = root_child_[c];
    return n == kNone ? kNone : label_[n];
  }
  if (!node_end_.test(state)) return static_cast<unsigned char>(arena_[state + 1]) == c ? state + 1 : kNone;
  const Node& node = ends_[node_end_.rank(state)];
  auto begin = first_byte_.begin() + node.first_child;
  auto end = begin + node.child_count;
  auto it = std::lower_bound(begin, end, c);
  return it != end && *it == c ? label_[it - first_byte_.begin()] : kNone;
}

std::uint32_t TokenMatcher::step(std::uint32_t state, unsigned char c) const {
  for (;;) {
    std::uint32_t next = child(state, c);
    if (next != kNone) return next;
    if (state == kRoot) return kRoot;
    state = fail_[state];
  }
}

std::vector<TokenMatcher::Match> TokenMatcher::starts(std::string_view text) const {
  std::vector<Match> found;
  if (empty()) return found;
  std::uint32_t state = kRoot;
  for (std::size_t i = text.size(); i-- > 0;) {
    auto c = static_cast<unsigned char>(text[i]);
    if (state == kRoot) {
      std::uint32_t n = root_child_[c];
      if (n == kNone) continue;  // most bytes of most texts
      state = label_[n];
    } else if ((state = step(state, c)) == kRoot) {
      continue;
    }
    if (!has_key_.test(state)) continue;
    const Key& key = keys_[longest_key_[has_key_.rank(state)]];
    found.push_back(Match{i, key.length, key.value});
  }
  std::reverse(found.begin(), found.end());
  return found;
}

}  // namespace talvorine::tok

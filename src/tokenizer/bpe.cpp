/*
 * Builds BPE models, either from a JSON definition or from the texts of a vocab.json and a
 * merges.txt. Both paths feed merges to a MergeTable in list order, so each merge's rank is its
 * position in the list. The table resolves the two token ids and the merged id, and it holds back
 * vocabulary faults until take(). Bpe::tokenize splits a word into one symbol per character, then
 * merges adjacent pairs, lowest rank first, through a priority queue over a linked list of
 * symbols. Results for short words are cached: lookups take a shared lock and insertions take an
 * exclusive one.
 */
#include "tokenizer/bpe.h"

#include <algorithm>
#include <mutex>
#include <queue>
#include <shared_mutex>
#include <unordered_map>

#include "platform/error.h"
#include "platform/format.h"
#include "platform/shared_mutex.h"
#include "tokenizer/unicode.h"

namespace talvorine::tok {

namespace {

struct BpeOptions {
  std::optional<std::string> unk_token;
  std::string continuing_subword_prefix;
  std::string end_of_word_suffix;
  bool fuse_unk = false;
  bool byte_fallback = false;
  bool ignore_merges = false;
};

class Bpe final : public Model {
 public:
  Bpe(StringIdMap vocab, PairMap merges, BpeOptions options)
      : vocab_(std::move(vocab)), merges_(std::move(merges)), options_(std::move(options)) {
    // unk_id_ stays empty when the unknown token is missing from the vocabulary; the fault is
    // raised only when a word actually needs it, through unk_or_throw().
    if (options_.unk_token) unk_id_ = vocab_.find(*options_.unk_token);
  }

  void tokenize(std::string_view word, std::vector<std::uint32_t>& ids) const override {
    if (word.empty()) return;
    // With ignore_merges, a word whose whole text is a vocabulary entry maps to that one id,
    // skipping both the cache and merging.
    if (options_.ignore_merges) {
      if (auto id = vocab_.find(word)) {
        ids.push_back(*id);
        return;
      }
    }
    // Only words of at most 256 bytes are looked up in or stored to the cache; longer words are
    // merged on every call.
    if (word.size() <= kMaxCachedBytes) {
      std::shared_lock lock(cache_mutex_);
      auto it = cache_.find(word);
      if (it != cache_.end()) {
        ids.insert(ids.end(), it->second.begin(), it->second.end());
        return;
      }
    }
    std::vector<std::uint32_t> word_ids = merge_word(word);
    ids.insert(ids.end(), word_ids.begin(), word_ids.end());
    // The cache stops growing at 10000 entries and nothing is evicted, so later new words are
    // merged on every call. Another thread may have stored the same word between the two locks;
    // emplace then keeps the existing entry. word_ids is copied into ids before it is moved into
    // the cache.
    if (word.size() <= kMaxCachedBytes) {
      std::unique_lock lock(cache_mutex_);
      if (cache_.size() < kCacheCapacity) cache_.emplace(std::string(word), std::move(word_ids));
    }
  }

  std::optional<std::uint32_t> token_to_id(std::string_view token) const override { return vocab_.find(token); }
  std::optional<std::string_view> id_to_token(std::uint32_t id) const override { return vocab_.text_of(id); }
  std::size_t vocab_size() const override { return vocab_.size(); }

 private:
  static constexpr std::size_t kCacheCapacity = 10000;
  static constexpr std::size_t kMaxCachedBytes = 256;

  // Symbols form a doubly linked list through indexes into the symbol vector, with -1 meaning no
  // neighbour; removed marks a symbol that was merged into its left neighbour.
  struct Symbol {
    std::uint32_t id;
    int prev;
    int next;
    bool removed;
  };
  struct Candidate {
    std::uint32_t rank;
    int pos;
    std::uint32_t new_id;
    // std::priority_queue pops its largest element, so the comparison is inverted: {rank 3, pos 2}
    // pops before {rank 3, pos 5}, and both pop after any rank 2.
    bool operator<(const Candidate& o) const {  // max-heap: lowest rank, then leftmost, first
      return rank != o.rank ? rank > o.rank : pos > o.pos;
    }
  };

  std::uint32_t unk_or_throw() const {
    if (!unk_id_)
      throw Error(fmt("BPE unknown token {} is not in the vocabulary", quoted_excerpt(*options_.unk_token)));
    return *unk_id_;
  }

  std::vector<std::uint32_t> merge_word(std::string_view w) const {
    std::vector<Symbol> symbols;
    symbols.reserve(w.size());
    auto add = [&](std::uint32_t id) {
      int index = static_cast<int>(symbols.size());
      symbols.push_back(Symbol{id, index - 1, -1, false});
      if (index > 0) symbols[index - 1].next = index;
    };
    // The unknown id is held back rather than added at once, so that with fuse_unk a run of
    // unknown characters collapses into a single id.
    bool has_unk = false;  // an unknown token waits to be added (it may absorb more)
    std::uint32_t pending_unk = 0;
    std::string buf;
    std::size_t i = 0;
    while (i < w.size()) {
      std::size_t start = i;
      // The piece is one UTF-8 character, judged by its lead byte; i is clamped, so a truncated
      // sequence at the end of the word gives a shorter piece.
      std::size_t len = utf8_length(static_cast<unsigned char>(w[i]));
      i = std::min(w.size(), i + len);
      bool first = start == 0;
      bool last = i == w.size();
      std::string_view piece = w.substr(start, i - start);
      // The prefix goes on every character but the first, and the suffix on the last. With prefix
      // "##", the word "abc" is looked up as "a", "##b", "##c".
      if ((!first && !options_.continuing_subword_prefix.empty()) || (last && !options_.end_of_word_suffix.empty())) {
        buf.clear();
        if (!first) buf += options_.continuing_subword_prefix;
        buf += piece;
        if (last) buf += options_.end_of_word_suffix;
        piece = buf;
      }
      if (auto id = vocab_.find(piece)) {
        if (has_unk) {
          add(pending_unk);
          has_unk = false;
        }
        add(*id);
        continue;
      }
      // Byte fallback looks up each byte of the piece, prefix and suffix bytes included, as
      // "<0xHH>". It is used only when every byte has an entry; otherwise the character falls
      // through to the unknown token.
      if (options_.byte_fallback) {
        std::vector<std::uint32_t> bytes;
        bool all = true;
        for (char c : piece) {
          char code[8];
          std::snprintf(code, sizeof code, "<0x%02X>", static_cast<unsigned char>(c));
          auto id = vocab_.find(code);
          if (!id) {
            all = false;
            break;
          }
          bytes.push_back(*id);
        }
        if (all) {
          for (std::uint32_t id : bytes) add(id);
          continue;
        }
      }
      // With no unknown token set, a character that is neither in the vocabulary nor covered by
      // byte fallback adds no symbol.
      if (options_.unk_token) {
        if (has_unk && options_.fuse_unk) continue;
        if (has_unk) add(pending_unk);
        pending_unk = unk_or_throw();
        has_unk = true;
      }
    }
    // Flushes an unknown id still pending at the end of the word.
    if (has_unk) add(pending_unk);

    std::priority_queue<Candidate> queue;
    // Seeds the queue with every adjacent pair that has a merge.
    for (std::size_t k = 0; k + 1 < symbols.size(); ++k) {
      if (const auto* m = merges_.find(symbols[k].id, symbols[k + 1].id)) {
        queue.push(Candidate{m->rank, static_cast<int>(k), m->id});
      }
    }
    while (!queue.empty()) {
      Candidate top = queue.top();
      queue.pop();
      Symbol& cur = symbols[static_cast<std::size_t>(top.pos)];
      // Entries go stale: their symbol may have been absorbed into its left neighbour, or may have
      // lost its right neighbour.
      if (cur.removed || cur.next < 0) continue;
      Symbol& right = symbols[static_cast<std::size_t>(cur.next)];
      const auto* m = merges_.find(cur.id, right.id);
      // The pair at this position may have changed since the entry was pushed. Checking that the
      // merge still yields the same id rejects the old entry; the new pair was pushed when it was
      // formed.
      if (m == nullptr || m->id != top.new_id) continue;  // stale entry
      // The left symbol keeps its position and takes the merged id; the right one is marked
      // removed and unlinked.
      cur.id = top.new_id;
      right.removed = true;
      cur.next = right.next;
      if (right.next >= 0) symbols[static_cast<std::size_t>(right.next)].prev = top.pos;
      // The new pairs on both sides of the merged symbol are queued. With merges (a,b)->ab at rank
      // 0 and (ab,c)->abc at rank 1, "a b c" first becomes "ab c" at position 0, then "abc".
      if (cur.prev >= 0) {
        if (const auto* pm = merges_.find(symbols[static_cast<std::size_t>(cur.prev)].id, cur.id)) {
          queue.push(Candidate{pm->rank, cur.prev, pm->id});
        }
      }
      if (cur.next >= 0) {
        if (const auto* nm = merges_.find(cur.id, symbols[static_cast<std::size_t>(cur.next)].id)) {
          queue.push(Candidate{nm->rank, top.pos, nm->id});
        }
      }
    }
    std::vector<std::uint32_t> out;
    out.reserve(symbols.size());
    // The symbols left, in position order, give the result.
    for (const Symbol& s : symbols) {
      if (!s.removed) out.push_back(s.id);
    }
    return out;
  }

  StringIdMap vocab_;
  PairMap merges_;
  BpeOptions options_;
  std::optional<std::uint32_t> unk_id_;
  mutable SharedMutex cache_mutex_;
  mutable std::unordered_map<std::string, std::vector<std::uint32_t>, KeyedHash, std::equal_to<>> cache_;
};

// The merge table, built as the merges are read in rank order. A merge that
// names a token outside the vocabulary is remembered and reported by take(),
// once every merge has been read: faults in the list's form come first.
class MergeTable {
 public:
  // `prefix`: the continuing-subword prefix; none when the options could not
  // be read (their error comes first, so nothing is checked). `count`: the
  // entries the list holds, not yet checked; room is made for no more merges
  // than the vocabulary has tokens, and the table grows past that as merges pass.
  MergeTable(const StringIdMap& vocab, const std::string* prefix, std::size_t count) : vocab_(vocab), prefix_(prefix) {
    merges_.reserve(std::min(count, vocab.size()));
  }

  void add(std::string_view a, std::string_view b) {
    // The rank counts every entry, including skipped or failing ones, so ranks always follow the
    // position in the list.
    const auto rank = rank_++;
    // With no prefix (the options failed) or once a fault has been kept, merges are only counted,
    // so the first fault is the one reported.
    if (prefix_ == nullptr || error_) return;
    auto a_id = vocab_.find(a);
    if (!a_id) return remember(fmt("BPE merge token {} is not in the vocabulary", quoted_excerpt(a)));
    auto b_id = vocab_.find(b);
    if (!b_id) return remember(fmt("BPE merge token {} is not in the vocabulary", quoted_excerpt(b)));
    const std::size_t prefix_len = prefix_->size();
    // The second token loses prefix_len bytes, so it must be at least that long and the cut must
    // not fall inside a UTF-8 character. With prefix "##", "he" + "##llo" gives "hello".
    if (b.size() < prefix_len ||
        (prefix_len < b.size() && (static_cast<unsigned char>(b[prefix_len]) & 0xC0) == 0x80)) {
      return remember(fmt("BPE merge token {} is shorter than the subword prefix", quoted_excerpt(b)));
    }
    merged_.assign(a);
    merged_.append(b.substr(prefix_len));
    auto new_id = vocab_.find(merged_);
    if (!new_id) return remember(fmt("BPE merge token {} is not in the vocabulary", quoted_excerpt(merged_)));
    merges_.insert(*a_id, *b_id, PairMap::Merge{static_cast<std::uint32_t>(rank), *new_id});
  }

  // Throws the first kept fault; otherwise moves the merges out, so it is meant to be called once.
  PairMap take() {
    if (error_) throw Error(*error_);
    return std::move(merges_);
  }

 private:
  void remember(std::string message) { error_ = std::move(message); }

  const StringIdMap& vocab_;
  const std::string* prefix_;
  PairMap merges_;
  std::size_t rank_ = 0;
  std::string merged_;
  std::optional<std::string> error_;
};

// "a b": the two tokens of a merge written as one string.
std::pair<std::string_view, std::string_view> split_merge_line(std::string_view line, std::size_t number) {
  // The line must hold exactly one space: "a b c" and "a  b" are both refused. number is the
  // 1-based line or entry number.
  std::size_t space = line.find(' ');
  if (space == std::string_view::npos || line.find(' ', space + 1) != std::string_view::npos) {
    throw Error(fmt("BPE merges: line {} is not two tokens separated by one space", number));
  }
  return {line.substr(0, space), line.substr(space + 1)};
}

// Yields the empty string when the key is absent or null.
std::string optional_string(const Json& def, std::string_view key) {
  const Json* v = def.find(key);
  return v == nullptr || v->is_null() ? std::string() : v->as_string(key);
}

BpeOptions read_options(const Json& def) {
  BpeOptions options;
  if (const Json* u = def.find("unk_token"); u != nullptr && !u->is_null())
    options.unk_token = u->as_string("unk_token");
  options.continuing_subword_prefix = optional_string(def, "continuing_subword_prefix");
  options.end_of_word_suffix = optional_string(def, "end_of_word_suffix");
  options.fuse_unk = bool_or(def, "fuse_unk", false);
  options.byte_fallback = bool_or(def, "byte_fallback", false);
  options.ignore_merges = bool_or(def, "ignore_merges", false);
  return options;
}

// Reads the raw merges list, ["a b", ...] or [["a", "b"], ...], into `table`.
void read_merges(const Json& list, MergeTable& table) {
  JsonReader r = list.reader();
  const JsonKind kind = r.value();
  if (kind == JsonKind::Null) return;
  if (kind != JsonKind::Array) json_kind_error("BPE merges", "an array");
  std::string first, second;
  // Each entry is either a string "a b" or an array of two strings; i + 1 is the 1-based entry
  // number used in messages.
  r.for_each_element([&](std::size_t i, JsonKind item) {
    if (item == JsonKind::String) {
      auto [a, b] = split_merge_line(r.string(first), i + 1);
      return table.add(a, b);
    }
    if (item != JsonKind::Array) json_kind_error("BPE merge", "an array");
    std::string_view tokens[2];
    JsonKind kinds[2] = {};
    // Every element is visited so that n counts them all. The kinds of the first two are checked
    // only afterwards, so a wrong count is reported before a wrong kind.
    std::size_t n = r.for_each_element([&](std::size_t k, JsonKind element) {
      if (k < 2) kinds[k] = element;
      if (k < 2 && element == JsonKind::String) {
        tokens[k] = r.string(k == 0 ? first : second);
      } else {
        r.skip(element);
      }
    });
    if (n != 2) throw Error(fmt("BPE merges: entry {} is not a pair", i + 1));
    for (JsonKind k : kinds) {
      if (k != JsonKind::String) json_kind_error("BPE merge", "a string");
    }
    table.add(tokens[0], tokens[1]);
  });
}

}  // namespace

std::unique_ptr<Model> make_bpe(const Json& def) {
  // A null or zero dropout is accepted; any positive value is refused, because merging here is
  // deterministic.
  if (const Json* d = def.find("dropout"); d != nullptr && !d->is_null()) {
    double p = d->as_double("BPE dropout");
    if (p < 0.0 || p > 1.0) throw Error("BPE dropout must be between 0 and 1");
    if (p > 0.0) throw Error("unsupported BPE option: dropout (random merges)");
  }
  StringIdMap vocab;
  read_vocab(required(def, "vocab", "BPE"), vocab, "BPE vocab");
  // The options' faults are reported after those of the merges' form and
  // before merges outside the vocabulary, but the prefix is needed to check those.
  BpeOptions options;
  // A fault in the options is held back so that faults in the merges' form are reported first. A
  // null prefix tells MergeTable to skip its vocabulary checks.
  std::optional<Error> options_error;
  try {
    options = read_options(def);
  } catch (const Error& e) {
    options_error = e;
  }
  const Json* list = def.find("merges");
  MergeTable table(vocab, options_error ? nullptr : &options.continuing_subword_prefix,
                   list != nullptr ? list->raw().entries : 0);
  if (list != nullptr) read_merges(*list, table);
  if (options_error) throw *options_error;
  return std::make_unique<Bpe>(std::move(vocab), table.take(), std::move(options));
}

std::unique_ptr<Model> make_bpe_from_texts(std::string_view vocab_json, std::string_view merges_txt) {
  // A first pass skips over the whole value to get its span and entry count; the count sizes the
  // map before the second pass reads it.
  JsonReader check(vocab_json);
  const JsonReader::Span doc = check.skip_value();
  check.finish();
  JsonReader r(doc.text, doc.offset);
  if (r.value() != JsonKind::Object) throw Error("vocab.json must hold an object of token ids");
  StringIdMap vocab;
  vocab.reserve(doc.entries, doc.text.size());
  std::string scratch;
  // Entries whose value is not a number are skipped, as the usual readers do.
  r.for_each_member(
      [&](std::string_view token, JsonKind kind) {
        if (kind == JsonKind::Number) {
          vocab.insert(token, r.number().as_u32("vocab.json id"));
        } else {
          r.skip(kind);
        }
      },
      scratch);
  vocab.index_ids();
  // With an empty prefix, the merged token is the plain concatenation of the two tokens.
  const std::string prefix;
  MergeTable table(vocab, &prefix,
                   static_cast<std::size_t>(std::count(merges_txt.begin(), merges_txt.end(), '\n')) + 1);
  std::size_t number = 0;
  std::size_t pos = 0;
  while (pos < merges_txt.size()) {
    std::size_t nl = merges_txt.find('\n', pos);
    std::string_view line = merges_txt.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
    pos = nl == std::string_view::npos ? merges_txt.size() : nl + 1;
    ++number;
    // Accepts CRLF line endings. An empty line has no space and is refused, but a final newline
    // adds no line, since the loop ends at the text's end.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // Any line starting with "#version" is skipped, not only the first.
    if (line.starts_with("#version")) continue;
    auto [a, b] = split_merge_line(line, number);
    table.add(a, b);
  }
  // Default options set no unknown token, so characters missing from the vocabulary add no symbol.
  return std::make_unique<Bpe>(std::move(vocab), table.take(), BpeOptions{});
}

}  // namespace talvorine::tok

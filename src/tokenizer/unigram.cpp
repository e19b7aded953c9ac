/*
 * Splits text into the vocabulary pieces whose scores add up highest, using a Viterbi search over
 * byte positions. From each character start, a byte trie of the pieces lists every piece the text
 * begins with. Each match, plus an unknown fallback, updates the best path to a later position.
 * Walking the best path back from the end gives spans, and adjacent unknown stretches are merged
 * into one span. Each span then maps to the id of its text, to byte pieces when byte fallback is
 * on, or to the unknown id; make_unigram builds the model from JSON [piece, score] pairs and
 * options.
 */
#include "tokenizer/unigram.h"

#include <cmath>
#include <limits>
#include <unordered_map>

#include "platform/error.h"
#include "platform/format.h"
#include "tokenizer/hash.h"
#include "tokenizer/unicode.h"

namespace talvorine::tok {

namespace {

// Byte trie over the pieces, for the prefixes of the text that are pieces.
class PieceTrie {
 public:
  // Node 0 is the root. value_ holds one entry per node, with -1 where no piece ends.
  PieceTrie() : value_(1, -1) {}
  void insert(std::string_view key, std::uint32_t id) {
    std::uint32_t node = 0;
    for (char c : key) {
      // An edge is keyed by parent node and byte together: node 5 with byte 0x61 gives key 0x561.
      // Node ids fit in 32 bits, so two edges never share a key.
      std::uint64_t edge = (static_cast<std::uint64_t>(node) << 8) | static_cast<unsigned char>(c);
      auto it = children_.find(edge);
      if (it == children_.end()) {
        // A new node takes the next index, so every value in children_ indexes value_.
        auto child = static_cast<std::uint32_t>(value_.size());
        value_.push_back(-1);
        it = children_.emplace(edge, child).first;
      }
      node = it->second;
    }
    // The empty key ends at the root and is never stored, so prefixes() never reports a
    // zero-length piece.
    if (node != 0) value_[node] = id;
  }
  // Calls f(length, id) for each piece that is a prefix of text, shortest first.
  template <class F>
  void prefixes(std::string_view text, F&& f) const {
    std::uint32_t node = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
      auto it = children_.find((static_cast<std::uint64_t>(node) << 8) | static_cast<unsigned char>(text[i]));
      // No piece continues past this byte, so no longer prefix can match.
      if (it == children_.end()) return;
      node = it->second;
      // Lengths only grow along the walk, which is what makes the calls shortest first.
      if (value_[node] >= 0) f(i + 1, static_cast<std::uint32_t>(value_[node]));
    }
  }

 private:
  std::unordered_map<std::uint64_t, std::uint32_t, KeyedHash> children_;
  std::vector<std::int64_t> value_;
};

class Unigram final : public Model {
 public:
  // Ids are positions in pieces_. Every text goes into ids_ before the trie is built, so the trie
  // gets each text's final id.
  Unigram(std::vector<std::pair<std::string, double>> pieces, std::optional<std::uint32_t> unk_id, bool byte_fallback)
      : pieces_(std::move(pieces)), unk_id_(unk_id), byte_fallback_(byte_fallback) {
    ids_.reserve(pieces_.size());
    for (std::size_t id = 0; id < pieces_.size(); ++id) {
      ids_.insert(pieces_[id].first, static_cast<std::uint32_t>(id));
      // min_score_ is the lowest piece score; tokenize() prices the unknown piece from it.
      min_score_ = std::min(min_score_, pieces_[id].second);
    }
    // The trie reports the id that the text-to-id map holds (the last duplicate wins).
    for (std::size_t id = 0; id < pieces_.size(); ++id) {
      // find cannot fail here, because the text was just inserted.
      trie_.insert(pieces_[id].first, *ids_.find(pieces_[id].first));
    }
  }

  // Appends the ids for text; an empty text appends nothing. best[i] holds the highest-scoring way
  // found so far to cover the first i bytes: its total score, where its last piece starts, and
  // that piece's id. Starts advance one character at a time from 0. Every character end is
  // reached, by a piece or by the unknown piece, before it is used as a start.
  void tokenize(std::string_view text, std::vector<std::uint32_t>& ids) const override {
    if (text.empty()) return;
    struct Node {
      double score = 0.0;
      std::size_t start = 0;
      std::uint32_t id = 0;
      bool reached = false;
    };
    const std::size_t size = text.size();
    // The unknown piece costs 10 below the lowest piece score, so any piece beats it: with piece
    // scores -3 and -8, unknown scores -18.
    const double unk_score = min_score_ - 10.0;
    std::vector<Node> best(size + 1);
    best[0].reached = true;
    std::size_t start = 0;
    while (start < size) {
      const double here = best[start].score;
      // The length comes from the lead byte and is cut to the bytes left, so a truncated character
      // at the end still ends the text.
      const std::size_t char_len = std::min(utf8_length(static_cast<unsigned char>(text[start])), size - start);
      bool single_char_piece = false;
      trie_.prefixes(text.substr(start), [&](std::size_t len, std::uint32_t id) {
        Node& target = best[start + len];
        double candidate = pieces_[id].second + here;
        // The comparison is strictly greater, so on a tie the path found first stays: the one from
        // the earlier start or, from one start, the shorter piece.
        if (!target.reached || candidate > target.score) {
          target = Node{candidate, start, id, true};
        }
        // A piece that covers exactly this character lets the walk pass it without the unknown
        // piece.
        if (len == char_len) single_char_piece = true;
      });
      // A character without a piece of its own takes the unknown piece, where
      // that is the best way so far to its end: only then is the unknown piece needed.
      if (!single_char_piece) {
        Node& target = best[start + char_len];
        double candidate = unk_score + here;
        if (!target.reached || candidate > target.score) {
          // Throws only when the unknown piece would win this position; a character already
          // covered better by a longer piece from an earlier start needs no unknown id.
          if (!unk_id_) throw Error("Unigram: text needs the unknown piece but the model has none");
          target = Node{candidate, start, *unk_id_, true};
        }
      }
      start += char_len;
    }
    // Walk back from the end, fusing consecutive unknown pieces.
    std::vector<std::pair<std::size_t, std::size_t>> spans;  // reversed
    std::size_t end = size;
    constexpr std::size_t kNone = SIZE_MAX;
    std::size_t unk_end = kNone;  // end of the run of unknown pieces being fused
    while (end > 0) {
      const Node& node = best[end];
      // Any node with the unknown id joins the run, whether it came from the fallback or from a
      // piece that has that id.
      if (unk_id_ && node.id == *unk_id_) {
        if (unk_end == kNone) unk_end = end;
      } else {
        // A known piece closes the run. The fused span, from here to unk_end, is pushed before the
        // piece's own span because spans are collected back to front.
        if (unk_end != kNone) {
          spans.emplace_back(end, unk_end);
          unk_end = kNone;
        }
        spans.emplace_back(node.start, end);
      }
      end = node.start;
    }
    // Closes a run of unknowns that reaches the start of the text.
    if (unk_end != kNone) spans.emplace_back(0, unk_end);
    for (auto it = spans.rbegin(); it != spans.rend(); ++it) {
      std::string_view piece = text.substr(it->first, it->second - it->first);
      // Piece spans find their own text, giving the last id stored for duplicates. A fused unknown
      // span is looked up too and gets a real id if its text is a piece.
      if (auto id = ids_.find(piece)) {
        ids.push_back(*id);
        continue;
      }
      // Byte fallback either covers the whole span or adds nothing, so a span never ends up half
      // in bytes and half unknown.
      if (byte_fallback_ && append_bytes(piece, ids)) continue;
      if (!unk_id_) throw Error("Unigram: text needs the unknown piece but the model has none");
      ids.push_back(*unk_id_);
    }
  }

  std::optional<std::uint32_t> token_to_id(std::string_view token) const override { return ids_.find(token); }
  std::optional<std::string_view> id_to_token(std::uint32_t id) const override {
    // Ids are positions in pieces_, so each duplicate text keeps its own entry here, though
    // token_to_id returns the last one.
    if (id >= pieces_.size()) return std::nullopt;
    return pieces_[id].first;
  }
  std::size_t vocab_size() const override { return pieces_.size(); }

 private:
  // Each byte becomes the piece named by its upper-case hex, so byte 0xC3 gives <0xC3>. The ids
  // are collected apart from ids, so a missing byte piece leaves ids untouched and returns false.
  bool append_bytes(std::string_view piece, std::vector<std::uint32_t>& ids) const {
    std::vector<std::uint32_t> bytes;
    for (char c : piece) {
      char code[8];
      std::snprintf(code, sizeof code, "<0x%02X>", static_cast<unsigned char>(c));
      auto id = ids_.find(code);
      if (!id) return false;
      bytes.push_back(*id);
    }
    ids.insert(ids.end(), bytes.begin(), bytes.end());
    return true;
  }

  std::vector<std::pair<std::string, double>> pieces_;
  StringIdMap ids_;
  PieceTrie trie_;
  std::optional<std::uint32_t> unk_id_;
  bool byte_fallback_;
  // Starts at infinity so the first score sets it.
  double min_score_ = std::numeric_limits<double>::infinity();
};

}  // namespace

// Reads vocab as an array of [piece, score] pairs, with ids in array order, plus the optional
// unk_id and byte_fallback. Any malformed part throws.
std::unique_ptr<Model> make_unigram(const Json& def) {
  const Json& vocab = required(def, "vocab", "Unigram");
  JsonReader r = vocab.reader();
  if (r.value() != JsonKind::Array) json_kind_error("Unigram vocab", "an array");
  std::vector<std::pair<std::string, double>> pieces;
  pieces.reserve(vocab.raw().entries);
  std::string scratch;
  r.for_each_element([&](std::size_t, JsonKind item) {
    if (item != JsonKind::Array) json_kind_error("Unigram vocab entry", "an array");
    std::string_view piece;
    double score = 0.0;
    JsonKind kinds[2] = {};
    // Every element is counted and then read or skipped. An entry with extra elements is fully
    // consumed before the count check rejects it.
    std::size_t n = r.for_each_element([&](std::size_t k, JsonKind element) {
      if (k < 2) kinds[k] = element;
      if (k == 0 && element == JsonKind::String) {
        piece = r.string(scratch);
      } else if (k == 1 && element == JsonKind::Number) {
        score = r.number().value;
      } else {
        r.skip(element);
      }
    });
    // The count is checked before the kinds: ["a"] and ["a", 1, 2] both fail here.
    if (n != 2) throw Error("Unigram vocab entry must be [piece, score]");
    if (kinds[0] != JsonKind::String) json_kind_error("Unigram piece", "a string");
    if (kinds[1] != JsonKind::Number) json_kind_error("Unigram score", "a number");
    // The piece view is copied into the pair's std::string here.
    pieces.emplace_back(piece, score);
  });
  // Ids are 32-bit, so every position in the vocabulary must fit.
  if (pieces.size() > UINT32_MAX) throw Error("Unigram vocab too large");
  std::optional<std::uint32_t> unk_id;
  // An absent or null unk_id leaves the model without an unknown piece.
  if (const Json* u = def.find("unk_id"); u != nullptr && !u->is_null()) {
    std::size_t id = u->as_size("unk_id");
    // This is checked before the range check, so an empty vocabulary gets its own message.
    if (pieces.empty()) throw Error("Unigram: unk_id given for an empty vocabulary");
    if (id >= pieces.size()) throw Error("Unigram: unk_id is not in the vocabulary");
    unk_id = static_cast<std::uint32_t>(id);
  }
  return std::make_unique<Unigram>(std::move(pieces), unk_id, bool_or(def, "byte_fallback", false));
}

}  // namespace talvorine::tok

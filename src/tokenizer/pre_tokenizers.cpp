/*
 * Implements the pre-tokenizers that make_pre_tokenizer builds from a JSON definition. Each one
 * rewrites a vector of Piece in place. The shared helper resplit hands every piece to a cutter
 * that appends byte ranges [start, end), then rebuilds the vector from those substrings. Sequence
 * runs its children one after another on the same vector, so each child sees the previous one's
 * output. Metaspace with the First scheme is the class here that reads at_origin; uses_origin
 * reports this, also through a Sequence.
 */
#include "tokenizer/pre_tokenizers.h"

#include "platform/error.h"
#include "platform/format.h"
#include "tokenizer/byte_level.h"
#include "tokenizer/component.h"
#include "tokenizer/pattern.h"
#include "tokenizer/unicode.h"

namespace talvorine::tok {

namespace {

// Replaces each piece by the pieces that `cut_piece` makes of it.
template <class F>
void resplit(std::vector<Piece>& pieces, F&& cut_piece) {
  std::vector<Piece> out;
  out.reserve(pieces.size() * 2);
  std::vector<std::pair<std::size_t, std::size_t>> ranges;
  for (Piece& p : pieces) {
    ranges.clear();
    // The cutter gets the piece by reference and may rewrite its text first (ByteLevel and
    // Metaspace do), so the ranges it returns index into the rewritten text.
    cut_piece(p, ranges);
    for (auto [start, end] : ranges) {
      // A sub-piece keeps at_origin only if its parent had it and it starts at byte 0. So once a
      // cutter drops leading text, nothing cut from that piece counts as the input's start.
      out.push_back(Piece{p.text.substr(start, end - start), p.at_origin && start == 0});
    }
  }
  pieces = std::move(out);
}

// Marks the characters that satisfy pred with char_segments, then lets cut apply `behavior` to
// decide how the marked characters are kept.
template <class Pred>
void split_on_chars(std::vector<Piece>& pieces, SplitBehavior behavior, Pred pred) {
  resplit(pieces, [&](Piece& p, auto& ranges) { cut(char_segments(p.text, pred), behavior, ranges); });
}

class ByteLevel final : public PreTokenizer {
 public:
  ByteLevel(bool add_prefix_space, bool use_regex) : add_prefix_space_(add_prefix_space) {
    if (use_regex) {
      // The GPT-2 word pattern: contractions, letters, digits, other symbols, blanks.
      regex_ = std::make_unique<Pattern>(
          Pattern::regex(R"('s|'t|'re|'ve|'m|'ll|'d| ?\p{L}+| ?\p{N}+| ?[^\s\p{L}\p{N}]+|\s+(?!\S)|\s+)", "ByteLevel"));
    }
  }
  void pre_tokenize(std::vector<Piece>& pieces) const override {
    // Pieces are re-split only when a prefix space or the regex is wanted; otherwise only the byte
    // mapping below runs.
    if (add_prefix_space_ || regex_) {
      resplit(pieces, [&](Piece& p, auto& ranges) {
        // The space is added before the regex runs, so the pattern's optional leading space
        // attaches it to the first word: "hi" becomes " hi", one segment. An empty piece becomes "
        // ".
        if (add_prefix_space_ && (p.text.empty() || p.text[0] != ' ')) p.text = " " + p.text;
        if (regex_) {
          cut(regex_->segments(p.text), SplitBehavior::Isolated, ranges);
        } else if (!p.text.empty()) {
          ranges.emplace_back(0, p.text.size());
        }
      });
    }
    // The byte-to-character mapping runs last, after all cutting. The regex and the prefix check
    // therefore see raw bytes.
    for (Piece& p : pieces) p.text = bytes_to_chars(p.text);
  }

 private:
  bool add_prefix_space_;
  std::unique_ptr<Pattern> regex_;
};

class Split final : public PreTokenizer {
 public:
  Split(Pattern pattern, SplitBehavior behavior, bool invert)
      : pattern_(std::move(pattern)), behavior_(behavior), invert_(invert) {}
  void pre_tokenize(std::vector<Piece>& pieces) const override {
    resplit(pieces, [&](Piece& p, auto& ranges) {
      std::vector<Segment> segs = pattern_.segments(p.text);
      // Inverting turns the text between matches into the "matches", so `behavior` then acts on
      // those gaps instead.
      if (invert_) {
        for (Segment& s : segs) s.is_match = !s.is_match;
      }
      cut(segs, behavior_, ranges);
    });
  }

 private:
  Pattern pattern_;
  SplitBehavior behavior_;
  bool invert_;
};

enum class PrependScheme { Always, First, Never };

class Metaspace final : public PreTokenizer {
 public:
  Metaspace(std::string replacement, char32_t replacement_char, PrependScheme scheme, bool split)
      : replacement_(std::move(replacement)), char_(replacement_char), scheme_(scheme), split_(split) {}
  bool uses_origin() const override { return scheme_ == PrependScheme::First; }
  void pre_tokenize(std::vector<Piece>& pieces) const override {
    resplit(pieces, [&](Piece& p, auto& ranges) {
      std::string text;
      text.reserve(p.text.size() + replacement_.size());
      // Only the ASCII space byte is replaced; tabs and other blanks stay. With replacement R, "a
      // b" becomes "aRb".
      for (char c : p.text) {
        if (c == ' ') {
          text += replacement_;
        } else {
          text += c;
        }
      }
      // compare clamps the length to the text. A text shorter than the replacement compares
      // unequal, so it counts as not starting with it.
      bool starts = text.compare(0, replacement_.size(), replacement_) == 0;
      // Always prefixes every piece; First prefixes only the piece at the input's start; Never
      // prefixes none. A piece that began with a space already starts with the replacement and
      // gets no second one.
      if (!starts && (scheme_ == PrependScheme::Always || (scheme_ == PrependScheme::First && p.at_origin))) {
        text.insert(0, replacement_);
      }
      p.text = std::move(text);
      if (split_) {
        // Each replacement character starts the piece that follows it, so "RaRb" is cut into "Ra"
        // and "Rb".
        cut(char_segments(p.text, [this](char32_t c) { return c == char_; }), SplitBehavior::MergedWithNext, ranges);
      } else if (!p.text.empty()) {
        ranges.emplace_back(0, p.text.size());
      }
    });
  }

 private:
  std::string replacement_;
  char32_t char_;
  PrependScheme scheme_;
  bool split_;
};

// Runs of word characters and runs of other non-blank characters.
class Whitespace final : public PreTokenizer {
 public:
  void pre_tokenize(std::vector<Piece>& pieces) const override {
    resplit(pieces, [](Piece& p, auto& ranges) {
      const std::string& t = p.text;
      std::size_t i = 0;
      int run_class = -1;  // 0 word, 1 other, -1 none
      std::size_t run_start = 0;
      while (i < t.size()) {
        std::size_t at = i;
        char32_t c = next_code_point(t, i);
        // Whitespace gets class -1, the same value as "no run". It ends the current run and is
        // never emitted itself, so "ab, c" yields "ab", ",", "c".
        int cls = is_regex_word_char(c) ? 0 : is_whitespace(c) ? -1 : 1;
        if (cls != run_class) {
          // `at` is the byte offset where the character that ends the run begins.
          if (run_class >= 0) ranges.emplace_back(run_start, at);
          run_class = cls;
          run_start = at;
        }
      }
      // Closes the last run, which no later character ended.
      if (run_class >= 0) ranges.emplace_back(run_start, t.size());
    });
  }
};

class WhitespaceSplit final : public PreTokenizer {
 public:
  void pre_tokenize(std::vector<Piece>& pieces) const override {
    split_on_chars(pieces, SplitBehavior::Removed, is_whitespace);
  }
};

class BertPreTokenizer final : public PreTokenizer {
 public:
  void pre_tokenize(std::vector<Piece>& pieces) const override {
    // Whitespace is removed first, then each punctuation character becomes its own piece: "hi,
    // you" yields "hi", ",", "you".
    split_on_chars(pieces, SplitBehavior::Removed, is_whitespace);
    split_on_chars(pieces, SplitBehavior::Isolated, is_punctuation);
  }
};

class Digits final : public PreTokenizer {
 public:
  explicit Digits(bool individual) : individual_(individual) {}
  void pre_tokenize(std::vector<Piece>& pieces) const override {
    // "a123" yields "a", "123" with runs kept together, or "a", "1", "2", "3" with individual
    // digits.
    split_on_chars(pieces, individual_ ? SplitBehavior::Isolated : SplitBehavior::Contiguous, is_numeric);
  }

 private:
  bool individual_;
};

class Punctuation final : public PreTokenizer {
 public:
  explicit Punctuation(SplitBehavior behavior) : behavior_(behavior) {}
  void pre_tokenize(std::vector<Piece>& pieces) const override { split_on_chars(pieces, behavior_, is_punctuation); }

 private:
  SplitBehavior behavior_;
};

class Sequence final : public PreTokenizer {
 public:
  explicit Sequence(std::vector<std::unique_ptr<PreTokenizer>> items) : items_(std::move(items)) {}
  void pre_tokenize(std::vector<Piece>& pieces) const override {
    for (const auto& p : items_) p->pre_tokenize(pieces);
  }
  // True if any child reads at_origin.
  bool uses_origin() const override {
    for (const auto& p : items_) {
      if (p->uses_origin()) return true;
    }
    return false;
  }

 private:
  std::vector<std::unique_ptr<PreTokenizer>> items_;
};

std::unique_ptr<PreTokenizer> make_metaspace(const Json& def) {
  const std::string& rep = required(def, "replacement", "Metaspace").as_string("Metaspace replacement");
  std::size_t i = 0;
  // Decodes one code point and requires it to use up the whole string. The replacement is thus
  // exactly one character, whatever its UTF-8 length.
  if (rep.empty() || (next_code_point(rep, i), i != rep.size())) {
    throw Error("Metaspace: replacement must be a single character");
  }
  // Decodes the same first code point again, this time keeping it, for the split check.
  std::size_t k = 0;
  char32_t c = next_code_point(rep, k);
  std::optional<PrependScheme> scheme;
  // An absent or null prepend_scheme leaves the scheme unset, so it can still come from
  // add_prefix_space or the default.
  if (const Json* s = def.find("prepend_scheme"); s != nullptr && !s->is_null()) {
    const std::string& name = s->as_string("prepend_scheme");
    if (name == "always")
      scheme = PrependScheme::Always;
    else if (name == "first")
      scheme = PrependScheme::First;
    else if (name == "never")
      scheme = PrependScheme::Never;
    else
      throw Error(fmt("Metaspace: unsupported prepend_scheme {}", quoted_excerpt(name)));
  }
  // Only an explicit false counts. It means Never and conflicts with a declared always or first. A
  // true, null or absent value changes nothing.
  if (const Json* a = def.find("add_prefix_space"); a != nullptr && !a->is_null() && !a->as_bool("add_prefix_space")) {
    if (scheme && *scheme != PrependScheme::Never) {
      throw Error("Metaspace: add_prefix_space does not match declared prepend_scheme");
    }
    scheme = PrependScheme::Never;
  }
  // Defaults: prepend Always, split on.
  return std::make_unique<Metaspace>(rep, c, scheme.value_or(PrependScheme::Always), bool_or(def, "split", true));
}

}  // namespace

std::unique_ptr<PreTokenizer> make_pre_tokenizer(const Json& def, int depth) {
  // Depth grows by one per nested Sequence, so check_depth bounds the recursion below.
  check_depth(depth, "pre-tokenizer");
  const std::string& type = component_type(def, "pre-tokenizer");
  if (type == "ByteLevel") {
    // Both flags default to true when absent.
    return std::make_unique<ByteLevel>(bool_or(def, "add_prefix_space", true), bool_or(def, "use_regex", true));
  }
  if (type == "Split") {
    return std::make_unique<Split>(Pattern::from_json(required(def, "pattern", "Split"), "Split pattern"),
                                   split_behavior_from_json(required(def, "behavior", "Split")),
                                   bool_or(def, "invert", false));
  }
  if (type == "Metaspace") return make_metaspace(def);
  if (type == "Whitespace") return std::make_unique<Whitespace>();
  if (type == "WhitespaceSplit") return std::make_unique<WhitespaceSplit>();
  if (type == "BertPreTokenizer") return std::make_unique<BertPreTokenizer>();
  if (type == "Digits") return std::make_unique<Digits>(bool_or(def, "individual_digits", false));
  if (type == "Punctuation") {
    const Json* b = def.find("behavior");
    // An absent or null behavior means Isolated.
    return std::make_unique<Punctuation>(b == nullptr || b->is_null() ? SplitBehavior::Isolated
                                                                      : split_behavior_from_json(*b));
  }
  if (type == "Sequence") {
    std::vector<std::unique_ptr<PreTokenizer>> items;
    for (const Json& item : required(def, "pretokenizers", "Sequence").as_array("pretokenizers")) {
      items.push_back(make_pre_tokenizer(item, depth + 1));
    }
    return std::make_unique<Sequence>(std::move(items));
  }
  unsupported("pre-tokenizer", type);
}

}  // namespace talvorine::tok

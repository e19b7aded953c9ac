// Finding delimiters in text and cutting the text around them, the way the
// Split-style pre-tokenizers and the Replace components need it.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/regex.h"
#include "tokenizer/json.h"

namespace talvorine::tok {

// A stretch of text and whether it is a delimiter match.
struct Segment {
  std::size_t start;
  std::size_t end;
  bool is_match;
};

// A literal string or an Oniguruma regular expression, from a definition's
// {"String": ...} or {"Regex": ...} object.
class Pattern {
 public:
  static Pattern from_json(const Json& def, std::string_view what);
  static Pattern literal(std::string text);
  // Throws talvorine::Error when the expression does not compile.
  static Pattern regex(std::string_view expression, std::string_view what);

  // Segments covering the whole text in order; empty text gives one empty non-match.
  std::vector<Segment> segments(std::string_view text) const;
  // Every match replaced by `content`.
  std::string replace_all(std::string_view text, std::string_view content) const;

 private:
  std::vector<std::pair<std::size_t, std::size_t>> matches(std::string_view text) const;
  std::string literal_;
  std::shared_ptr<const Regex> regex_;
};

// Segments for a per-character predicate: every matching character is its
// own match, runs of other characters are single non-matches.
template <class Pred>
std::vector<Segment> char_segments(std::string_view text, Pred&& pred);

enum class SplitBehavior { Removed, Isolated, MergedWithPrevious, MergedWithNext, Contiguous };
SplitBehavior split_behavior_from_json(const Json& v);

// Applies the behaviour and appends the resulting non-empty pieces (byte ranges).
void cut(const std::vector<Segment>& segments, SplitBehavior behavior,
         std::vector<std::pair<std::size_t, std::size_t>>& out);

}  // namespace talvorine::tok

#include "tokenizer/unicode.h"

namespace talvorine::tok {
template <class Pred>
std::vector<Segment> char_segments(std::string_view text, Pred&& pred) {
  std::vector<Segment> out;
  if (text.empty()) {
    out.push_back({0, 0, false});
    return out;
  }
  std::size_t last = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t at = i;
    char32_t c = next_code_point(text, i);
    if (pred(c)) {
      if (last < at) out.push_back({last, at, false});
      out.push_back({at, i, true});
      last = i;
    }
  }
  if (last < text.size()) out.push_back({last, text.size(), false});
  return out;
}
}  // namespace talvorine::tok

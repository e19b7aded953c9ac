// Regular expressions on Oniguruma over UTF-8 text.
//
// Built-in patterns use Perl syntax with leftmost-first alternation,
// Unicode-aware (?i), \s (White_Space) and \d (Nd), and without
// multi-character case folding ((?i)ss does not match "ß"). A compiled
// Regex is immutable and may be shared by threads.
//
// Oniguruma is a backtracking engine: a pattern with nested repetition can
// take exponential time on crafted text. Each match attempt gives up after
// Oniguruma's retry limit (10 million steps) and the search then throws;
// patterns that run on outside input must be written to stay linear.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace talvorine {

enum class RegexSyntax {
  Perl,       // built-in patterns of the analysis engine
  Oniguruma,  // Oniguruma's own (Ruby) syntax, used for tokenizer definitions
};

// One match with its capture groups as byte offsets into the searched text.
struct Captures {
  struct Span {
    std::size_t start = 0;
    std::size_t end = 0;
  };
  std::vector<std::optional<Span>> groups;  // group 0 is the whole match

  std::size_t start() const { return groups[0]->start; }
  std::size_t end() const { return groups[0]->end; }
  // The text of group i, or nullopt when it did not take part in the match.
  std::optional<std::string_view> group(std::string_view text, std::size_t i) const;
};

class Regex {
 public:
  // Throws talvorine::Error with Oniguruma's message when the pattern does not compile.
  static Regex compile(std::string_view pattern, RegexSyntax syntax = RegexSyntax::Perl);
  // For the system's own patterns: a pattern that does not compile panics.
  static Regex builtin(std::string_view pattern);

  // Matching on text that is not valid UTF-8 finds nothing. A search that
  // exceeds the engine's retry limit throws talvorine::Error.
  bool is_match(std::string_view text) const;
  // First match starting at or after byte offset `from` (moved forward to the
  // next character boundary); the text before `from` is still seen by
  // look-behind and \b.
  std::optional<Captures> find(std::string_view text, std::size_t from = 0) const;
  // Successive non-overlapping matches; after an empty match the search
  // resumes one character further on, and an empty match right where the
  // previous match ended is skipped ("a*" on "baab" gives 0..0, 1..3, 4..4).
  std::vector<Captures> find_all(std::string_view text) const;

  std::size_t group_count() const;  // without group 0

  Regex(Regex&&) noexcept;
  Regex& operator=(Regex&&) noexcept;
  ~Regex();

 private:
  struct Impl;
  explicit Regex(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace talvorine

#include "engine/evidence/commentary_evidence.h"

#include <algorithm>

#include "engine/evidence/keyword_match.h"
#include "engine/evidence/linear_scan.h"
#include "platform/error.h"
#include "platform/text.h"
#include "platform/unicode.h"

namespace talvorine {

std::string_view variant_name(CommentarySignal signal) {
  switch (signal) {
    case CommentarySignal::Expansion:
      return "Expansion";
    case CommentarySignal::Neutral:
      return "Neutral";
    case CommentarySignal::PledgeRisk:
      return "PledgeRisk";
  }
  return "Unknown";
}

namespace {

// Letters, digits, '_' and every byte of a non-ASCII character count as part
// of a word, so "nil" inside "nilkamal" or "nilé" is not the word "nil".
// The character that ends just before byte `pos` (0 at the start of the text).
char32_t char_before(std::string_view text, std::size_t pos) {
  if (pos == 0) return 0;
  std::size_t start = pos - 1;
  while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
  return decode_utf8_at(text, start).cp;
}
char32_t char_at(std::string_view text, std::size_t pos) {
  return pos < text.size() ? decode_utf8_at(text, pos).cp : 0;
}

// Calls `accept(pos)` for every occurrence of `needle` until it returns true.
template <class Accept>
bool any_occurrence(std::string_view hay, std::string_view needle, Accept accept) {
  for (std::size_t pos = hay.find(needle); pos != std::string_view::npos; pos = hay.find(needle, pos + 1)) {
    if (accept(pos)) return true;
  }
  return false;
}

bool word_starts_at(std::string_view text, std::size_t pos) {
  return !unicode::is_alnum_mark_or_underscore(char_before(text, pos));
}
bool word_ends_at(std::string_view text, std::size_t end) {
  return !unicode::is_alnum_mark_or_underscore(char_at(text, end));
}

// "0%", "0.0%", "0.00%", …: a zero percentage that is not the tail of a
// larger number such as "10%" or "1.0%".
bool zero_percent_at(std::string_view text, std::size_t pos) {
  const char32_t before = char_before(text, pos);
  if (before == '.' || unicode::is_decimal_digit(before)) return false;
  std::size_t i = pos + 1;
  if (i < text.size() && text[i] == '.') {
    if (++i >= text.size() || text[i] != '0') return false;
    while (i < text.size() && text[i] == '0') ++i;
  }
  return i < text.size() && text[i] == '%';
}

std::vector<std::string> trimmed_matches(std::string_view text, const std::vector<Captures>& matches) {
  std::vector<std::string> out;
  for (const Captures& c : matches) {
    out.emplace_back(trim(text.substr(c.start(), c.end() - c.start())));
  }
  return out;
}

}  // namespace

bool pledge_is_negated(std::string_view lowered) {
  if (any_occurrence(lowered, "0", [&](std::size_t pos) { return zero_percent_at(lowered, pos); })) return true;
  for (std::string_view word : {std::string_view("nil"), std::string_view("zero"), std::string_view("none")}) {
    if (any_occurrence(lowered, word, [&](std::size_t pos) {
          return word_starts_at(lowered, pos) && word_ends_at(lowered, pos + word.size());
        })) {
      return true;
    }
  }
  return any_occurrence(lowered, "no pledge", [&](std::size_t pos) { return word_starts_at(lowered, pos); });
}

FinancialRegexSet::FinancialRegexSet(Regex capacity_expansion, Regex pledge)
    : capacity_expansion_(std::move(capacity_expansion)), pledge_(std::move(pledge)) {}

FinancialRegexSet FinancialRegexSet::create() {
  // Compiled one after another: a failure releases the one before it.
  Regex capacity_expansion = Regex::compile(kCapacityExpansionPattern);
  Regex pledge = Regex::compile(kPledgePattern);
  return FinancialRegexSet(std::move(capacity_expansion), std::move(pledge));
}

CommentaryInsights FinancialRegexSet::analyze_commentary(std::string_view text, const Reranker* reranker) const {
  CommentaryInsights out;
  out.capex_mentions = trimmed_matches(text, scan_capex(text));
  out.order_book_mentions = trimmed_matches(text, scan_order_book(text));
  out.capacity_mentions = trimmed_matches(text, capacity_expansion_.find_all(text));
  for (std::string& mention : trimmed_matches(text, pledge_.find_all(text))) {
    if (!pledge_is_negated(lower_label(mention))) out.pledge_mentions.push_back(std::move(mention));
  }

  // Documents in list order, with runs of equal neighbours collapsed to one.
  std::vector<std::string> documents;
  for (const auto* list :
       {&out.capex_mentions, &out.order_book_mentions, &out.capacity_mentions, &out.pledge_mentions}) {
    documents.insert(documents.end(), list->begin(), list->end());
  }
  documents.erase(std::unique(documents.begin(), documents.end()), documents.end());

  if (reranker != nullptr && *reranker) {
    if (!documents.empty()) {
      try {
        out.ranked_evidence = (*reranker)(kCommentaryRerankQuery, std::move(documents));
        if (out.ranked_evidence.size() > kMaxEvidence) out.ranked_evidence.resize(kMaxEvidence);
      } catch (const Error&) {
        // A failed ranking costs the evidence only; the mentions and the signal stand.
        out.ranked_evidence.clear();
      }
    }
  } else {
    const std::size_t n = std::min(documents.size(), kMaxEvidence);
    for (std::size_t i = 0; i < n; ++i) {
      out.ranked_evidence.push_back(ScoredChunk{std::move(documents[i]), kDefaultEvidenceScore});
    }
  }

  if (!out.pledge_mentions.empty()) {
    out.signal = CommentarySignal::PledgeRisk;
  } else if (!out.capex_mentions.empty() || !out.capacity_mentions.empty()) {
    out.signal = CommentarySignal::Expansion;
  } else {
    out.signal = CommentarySignal::Neutral;
  }
  return out;
}

}  // namespace talvorine

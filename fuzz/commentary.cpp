// Commentary evidence and contract facts on arbitrary valid UTF-8 text; on
// short inputs the linear scanners must also agree with the patterns they
// stand in for.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/evidence/commentary_evidence.h"
#include "engine/evidence/fact_extractor.h"
#include "engine/evidence/linear_scan.h"
#include "platform/text.h"

namespace {

using talvorine::Captures;
using talvorine::Regex;

// Captures are compared by group count, by whether each group took part, and by byte span only. A
// group unset in both counts as a match.
bool same(const Captures& a, const Captures& b) {
  if (a.groups.size() != b.groups.size()) return false;
  for (std::size_t i = 0; i < a.groups.size(); ++i) {
    const auto& x = a.groups[i];
    const auto& y = b.groups[i];
    if (x.has_value() != y.has_value()) return false;
    if (x && (x->start != y->start || x->end != y->end)) return false;
  }
  return true;
}

// Both absent counts as agreement, and one absent as a mismatch.
bool same(const std::optional<Captures>& a, const std::optional<Captures>& b) {
  return a.has_value() == b.has_value() && (!a || same(*a, *b));
}

// Lists are compared in order: the i-th match of one must equal the i-th match of the other.
bool same(const std::vector<Captures>& a, const std::vector<Captures>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (!same(a[i], b[i])) return false;
  }
  return true;
}

// Each linear scanner must give exactly what the regex built from its pattern gives. Capex and
// order book are checked against every match, and the other four against the first match only. The
// statics compile each pattern once per process.
void check_scanners(std::string_view text) {
  static const Regex capex = Regex::builtin(talvorine::kCapexPattern);
  static const Regex order_book = Regex::builtin(talvorine::kOrderBookPattern);
  static const Regex inr = Regex::builtin(talvorine::kInrCroreValuePattern);
  static const Regex usd = Regex::builtin(talvorine::kUsdMillionValuePattern);
  static const Regex capacity = Regex::builtin(talvorine::kCapacityPattern);
  static const Regex counterparty = Regex::builtin(talvorine::kCounterpartyPattern);
  if (!same(talvorine::scan_capex(text), capex.find_all(text))) __builtin_trap();
  if (!same(talvorine::scan_order_book(text), order_book.find_all(text))) __builtin_trap();
  if (!same(talvorine::scan_inr_crore_value(text), inr.find(text))) __builtin_trap();
  if (!same(talvorine::scan_usd_million_value(text), usd.find(text))) __builtin_trap();
  if (!same(talvorine::scan_capacity(text), capacity.find(text))) __builtin_trap();
  if (!same(talvorine::scan_counterparty(text), counterparty.find(text))) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Both are built once for the whole fuzzing run, so their set-up cost stays out of every input.
  static const talvorine::FinancialRegexSet regexes = talvorine::FinancialRegexSet::create();
  static const talvorine::FactExtractor extractor;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  // Bytes that are not valid UTF-8 are skipped rather than reported, since these analyzers are
  // only held to their rules on valid text.
  if (!talvorine::is_valid_utf8(text)) return 0;
  const talvorine::CommentaryInsights insights = regexes.analyze_commentary(text);
  if (insights.ranked_evidence.size() > talvorine::kMaxEvidence) __builtin_trap();
  // With the fixed 17690.0 argument, revenue_intensity must stay at or below 100 whatever the
  // text.
  const talvorine::ContractFacts facts = extractor.extract(text, 17690.0);
  if (facts.revenue_intensity > 100.0) __builtin_trap();
  // Short enough that the backtracking reference stays within its step limit.
  if (size <= 512) check_scanners(text);
  return 0;
}

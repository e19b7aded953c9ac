// Management-commentary evidence: mentions of capital expenditure, order
// books, capacity expansion and promoter share pledges, ranked as evidence
// and summarised into one signal.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "models/scored_chunk.h"
#include "platform/regex.h"

namespace talvorine {

enum class CommentarySignal : std::uint8_t { Expansion = 0, Neutral = 1, PledgeRisk = 2 };
std::string_view variant_name(CommentarySignal signal);

struct CommentaryInsights {
  std::vector<std::string> capex_mentions;       // text order
  std::vector<std::string> order_book_mentions;  // text order
  std::vector<std::string> capacity_mentions;    // text order
  std::vector<std::string> pledge_mentions;      // text order, negated pledges dropped
  std::vector<ScoredChunk> ranked_evidence;      // at most kMaxEvidence
  CommentarySignal signal = CommentarySignal::Neutral;

  bool operator==(const CommentaryInsights&) const = default;
};

inline constexpr std::string_view kCommentaryRerankQuery =
    "Capital expenditure, order book growth, capacity expansion, or promoter pledge risk";
inline constexpr std::size_t kMaxEvidence = 5;
inline constexpr float kDefaultEvidenceScore = 0.75F;

// Ranks `documents` against `query`, best first. Throws talvorine::Error when
// ranking fails. The cross-encoder reranker is used through this seam.
using Reranker = std::function<std::vector<ScoredChunk>(std::string_view query, std::vector<std::string> documents)>;

// The pattern texts, exactly as matched.
inline constexpr std::string_view kCapexPattern =
    "(?i)(?:capex|capital\\s+expenditure|investment\\s+outlay)[^\\.\\n]{1,120}(?:rs\\.?|inr|₹)?\\s*"
    "(\\d+(?:,\\d+)*(?:\\.\\d+)?)\\s*(?:cr|crore|crores|mn|bn)?";
inline constexpr std::string_view kOrderBookPattern =
    "(?i)(?:order\\s+book|unexecuted\\s+orders|pipeline|bid\\s+pipeline)[^\\.\\n]{1,120}"
    "(?:rs\\.?|inr|₹)?\\s*(\\d+(?:,\\d+)*(?:\\.\\d+)?)\\s*(?:cr|crore|crores)?";
inline constexpr std::string_view kCapacityExpansionPattern =
    "(?i)(?:capacity\\s+expansion|greenfield|brownfield|commercial\\s+production|"
    "new\\s+manufacturing\\s+facility|debottlenecking)[^\\.\\n]{1,150}";
inline constexpr std::string_view kPledgePattern =
    "(?i)(?:pledged|encumbered|encumbrance|revocation\\s+of\\s+pledge)\\s+(?:shares|promoter|equity)"
    "[^\\r\\n]{1,120}";

// True when a lower-cased pledge mention says the pledge is nil: "0%" or
// "0.0%" not preceded by a digit or a decimal point, "nil", "zero" or "none"
// as whole words, or the phrase "no pledge".
bool pledge_is_negated(std::string_view lowered);

// The commentary patterns. Capex and order-book mentions are found by linear
// scanners with the exact results of their patterns (engine/linear_scan.h);
// the capacity and pledge patterns run compiled. Immutable once built; one
// set may serve several analyses at once.
class FinancialRegexSet {
 public:
  // Compiles the patterns; throws talvorine::Error with the
  // regular-expression engine's message for the first that fails.
  static FinancialRegexSet create();

  // Never fails. With a reranker and at least one document the evidence is
  // the reranker's five best (empty when it throws); without one, the first
  // five documents with kDefaultEvidenceScore.
  CommentaryInsights analyze_commentary(std::string_view text, const Reranker* reranker = nullptr) const;

 private:
  FinancialRegexSet(Regex capacity_expansion, Regex pledge);

  Regex capacity_expansion_;
  Regex pledge_;
};

}  // namespace talvorine

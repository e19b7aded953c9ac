// Concall credibility engine: audits guidance promises made on earnings calls
// against the quarters in which they fell due.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/evidence/fact_kind.h"

namespace talvorine {

struct ConcallPromise {
  std::string made_in_quarter;
  std::string statement;
  std::string due_quarter;
  double promised_value = 0.0;  // percent
  FactKind metric = FactKind::RevenueGrowth;
};

struct QuarterActual {
  std::string quarter;
  double reported_value = 0.0;  // judged for metrics other than growth and margin
  double revenue_cr = 0.0;
  double metric_value = 0.0;  // judged for RevenueGrowth and OperatingMargin
};

enum class ConcallStance : std::uint8_t {
  HighConfidence,
  ConsistentExecution,
  OverpromisingUnderdelivering,
  EvasiveAndDefensive,
  ChronicGuidanceMiss,
};
std::string_view variant_name(ConcallStance stance);

struct ConcallAuditReport {
  std::string company;
  std::vector<std::string> discrepancies;
  std::uint64_t promises_total = 0;
  std::uint64_t promises_met = 0;
  std::uint64_t promises_missed = 0;
  double avg_variance_pct = 0.0;
  std::uint64_t evasive_phrase_detected = 0;
  std::uint32_t credibility_score = 0;
  ConcallStance stance = ConcallStance::ChronicGuidanceMiss;
};

// Phrases management uses to explain a miss away. No transcript text is
// evaluated yet, so the evasive-phrase count is always 0.
inline constexpr std::array<std::string_view, 8> kEvasivePhrases = {
    "unforeseen headwinds",         "lumpy nature of business", "h2 will be much better",
    "transitory supply disruption", "client decision delayed",  "macro slowdown impacted",
    "one-off non-recurring event",  "deferral of revenue",
};

std::vector<ConcallPromise> concall_sample_promises();
std::vector<QuarterActual> concall_sample_quarters();

// Stance for a final credibility score (0..100).
ConcallStance concall_stance_for(std::uint32_t score);

// Matches each promise with the first quarter of the same name and scores the
// delivery record. A promise without a matching quarter still counts in the
// total. An empty promise list gives a 0.0 average and a score of 0.
ConcallAuditReport audit_concall(std::string_view company, const std::vector<ConcallPromise>& promises,
                                 const std::vector<QuarterActual>& actuals);

}  // namespace talvorine

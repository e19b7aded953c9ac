/*
 * Scores how well a company delivered on earnings-call guidance. audit_concall pairs each promise
 * with the first quarter whose name equals the promise's due quarter. It judges the promise on the
 * figure delivered_value picks, then counts it as met or records a discrepancy line. The share of
 * promises met becomes a 0..100 credibility score, and concall_stance_for maps that score to a
 * stance. The sample functions supply two promises and two quarters whose names match the
 * promises' due quarters.
 */
#include "engine/forensic/concall.h"

#include "platform/format.h"

namespace talvorine {
namespace {

// The delivered figure of a promise: growth and margin promises are judged
// on the quarter's metric value, every other kind on its reported value.
double delivered_value(const ConcallPromise& promise, const QuarterActual& actual) {
  switch (promise.metric) {
    case FactKind::RevenueGrowth:
    case FactKind::OperatingMargin:
      return actual.metric_value;
    default:
      return actual.reported_value;
  }
}

// Percentage to a 0..100 integer: clamped, truncated toward zero, NaN as 0.
std::uint32_t percent_to_score(double pct) {
  // The test is written negated so that NaN takes the zero branch, as do negatives and 0.0; 99.9
  // truncates to 99.
  if (!(pct > 0.0)) return 0;
  if (pct >= 100.0) return 100;
  return static_cast<std::uint32_t>(pct);
}

}  // namespace

std::string_view variant_name(ConcallStance stance) {
  switch (stance) {
    case ConcallStance::HighConfidence:
      return "HighConfidence";
    case ConcallStance::ConsistentExecution:
      return "ConsistentExecution";
    case ConcallStance::OverpromisingUnderdelivering:
      return "OverpromisingUnderdelivering";
    case ConcallStance::EvasiveAndDefensive:
      return "EvasiveAndDefensive";
    case ConcallStance::ChronicGuidanceMiss:
      return "ChronicGuidanceMiss";
  }
  return "Unknown";
}

std::vector<ConcallPromise> concall_sample_promises() {
  return {
      {"Q1FY25", "We will comfortably deliver 22% organic revenue expansion", "Q2FY25", 22.0, FactKind::RevenueGrowth},
      {"Q2FY25", "EBITDA margins will hold steady above 14.5%", "Q3FY25", 14.5, FactKind::OperatingMargin},
  };
}

std::vector<QuarterActual> concall_sample_quarters() {
  return {
      {"Q2FY25", 23.5, 1250.0, 23.5},
      {"Q3FY25", 14.8, 1380.0, 14.8},
  };
}

// Thresholds are checked from the top down, so each band is half-open: 85 gives HighConfidence, 84
// gives ConsistentExecution and 29 gives ChronicGuidanceMiss.
ConcallStance concall_stance_for(std::uint32_t score) {
  if (score >= 85) return ConcallStance::HighConfidence;
  if (score >= 70) return ConcallStance::ConsistentExecution;
  if (score >= 50) return ConcallStance::OverpromisingUnderdelivering;
  if (score >= 30) return ConcallStance::EvasiveAndDefensive;
  return ConcallStance::ChronicGuidanceMiss;
}

ConcallAuditReport audit_concall(std::string_view company, const std::vector<ConcallPromise>& promises,
                                 const std::vector<QuarterActual>& actuals) {
  ConcallAuditReport report;
  report.company = std::string(company);
  double variance_sum = 0.0;
  for (const ConcallPromise& promise : promises) {
    const QuarterActual* match = nullptr;
    for (const QuarterActual& actual : actuals) {
      if (actual.quarter == promise.due_quarter) {
        match = &actual;
        break;
      }
    }
    // An unmatched promise adds nothing to met, missed or the variance sum, but it still counts in
    // the divisor of both averages below.
    if (match == nullptr) continue;
    double delivered = delivered_value(promise, *match);
    double variance = delivered - promise.promised_value;
    // A shortfall of up to one point still counts as met: promised 22.0 and delivered 23.5 gives
    // +1.5, and delivered 21.2 gives -0.8, which is also met.
    if (variance >= -1.0) {
      ++report.promises_met;
    } else {
      report.discrepancies.push_back(fmt("[{}] Promised {:.1} for {}, delivered only {:.1} (Variance: {:.1}%)",
                                         promise.due_quarter, promise.promised_value, promise.metric, delivered,
                                         variance));
    }
    variance_sum += variance;
  }
  const std::uint64_t n = promises.size();
  report.promises_total = n;
  report.promises_missed = report.discrepancies.size();
  if (n > 0) {
    const double count = static_cast<double>(n);
    report.avg_variance_pct = variance_sum / count;
    report.credibility_score = percent_to_score(static_cast<double>(report.promises_met) / count * 100.0);
  }
  // The penalty applies after scoring: two promises with one met give 50, and an average variance
  // of -6.0 drops that to 35, which is EvasiveAndDefensive. Requiring a score above 20 keeps the
  // unsigned subtraction from going below zero.
  if (report.avg_variance_pct < -5.0 && report.credibility_score > 20) {
    report.credibility_score -= 15;
  }
  report.stance = concall_stance_for(report.credibility_score);
  return report;
}

}  // namespace talvorine

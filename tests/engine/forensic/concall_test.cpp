/*
 * Tests audit_concall, which pairs each promise with the first quarter of the same name. A promise
 * is met when delivered minus promised is at least −1.0 points, and each miss gets one line. The
 * report averages variance over every promise, turns the met share into a 0–100 score with at most
 * one 15-point deduction, and maps the score to a stance by fixed bands. Two helpers build
 * promises and quarter actuals, and run_batch makes uniform batches for the deduction rules.
 */
#include "engine/forensic/concall.h"

#include <gtest/gtest.h>

#include <cmath>

namespace talvorine {
namespace {

// Only the due quarter, the promised value and the metric vary; the other fields are fixed text.
ConcallPromise promise(std::string due, double value, FactKind metric = FactKind::RevenueGrowth) {
  return ConcallPromise{"Q1FY25", "guidance", std::move(due), value, metric};
}
// The −999 default for reported_value is far from any promise, so a kind judged on it would be
// missed. Revenue and margin tests pass because those kinds read metric_value.
QuarterActual quarter(std::string name, double metric_value, double reported_value = -999.0) {
  return QuarterActual{std::move(name), reported_value, 1000.0, metric_value};
}

TEST(ConcallAudit, BuiltInSampleIsFullyDelivered) {
  ConcallAuditReport r = audit_concall("DIXON", concall_sample_promises(), concall_sample_quarters());
  EXPECT_EQ(r.company, "DIXON");
  EXPECT_EQ(r.promises_total, 2u);
  EXPECT_EQ(r.promises_met, 2u);
  EXPECT_EQ(r.promises_missed, 0u);
  EXPECT_TRUE(r.discrepancies.empty());
  // Every promise is met; the average variance over the sample is 0.9 points.
  EXPECT_NEAR(r.avg_variance_pct, 0.9, 1e-12);
  EXPECT_EQ(r.credibility_score, 100u);
  EXPECT_EQ(r.stance, ConcallStance::HighConfidence);
  EXPECT_EQ(r.evasive_phrase_detected, 0u);
}

TEST(ConcallAudit, MissLineAndTheMinusOneBoundary) {
  // -1.0 exactly is met; -2.0 is missed with one discrepancy line.
  ConcallAuditReport r =
      audit_concall("X", {promise("Q2FY25", 22.0), promise("Q3FY25", 15.0, FactKind::OperatingMargin)},
                    {quarter("Q2FY25", 20.0), quarter("Q3FY25", 14.0)});
  EXPECT_EQ(r.promises_met, 1u);
  EXPECT_EQ(r.promises_missed, 1u);
  ASSERT_EQ(r.discrepancies.size(), 1u);
  // Variance is delivered minus promised: 20 − 22 = −2.0, a miss, while 14 − 15 = −1.0 is met. The
  // average is (−2 − 1) / 2 = −1.5, and one met out of two gives 50.
  EXPECT_EQ(r.discrepancies[0], "[Q2FY25] Promised 22.0 for RevenueGrowth, delivered only 20.0 (Variance: -2.0%)");
  EXPECT_DOUBLE_EQ(r.avg_variance_pct, -1.5);
  EXPECT_EQ(r.credibility_score, 50u);
  EXPECT_EQ(r.stance, ConcallStance::OverpromisingUnderdelivering);
}

TEST(ConcallAudit, UnmatchedPromiseCountsInTotalButNotInVariance) {
  // Q9FY99 has no matching quarter. It counts in the total and in the divisor but is neither met
  // nor missed.
  ConcallAuditReport r =
      audit_concall("X", {promise("Q9FY99", 10.0), promise("Q2FY25", 10.0)}, {quarter("Q2FY25", 12.0)});
  EXPECT_EQ(r.promises_total, 2u);
  EXPECT_EQ(r.promises_met, 1u);
  EXPECT_EQ(r.promises_missed, 0u);
  EXPECT_DOUBLE_EQ(r.avg_variance_pct, 1.0);  // 2.0 / n = 2
  EXPECT_EQ(r.credibility_score, 50u);
}

TEST(ConcallAudit, FirstQuarterOfTheSameNameIsUsed) {
  ConcallAuditReport r =
      audit_concall("X", {promise("Q2FY25", 10.0)}, {quarter("Q2FY25", 5.0), quarter("Q2FY25", 30.0)});
  EXPECT_EQ(r.promises_met, 0u);
  EXPECT_DOUBLE_EQ(r.avg_variance_pct, -5.0);
}

TEST(ConcallAudit, OtherKindsAreJudgedOnReportedValue) {
  for (FactKind kind : {FactKind::CapexCommissioning, FactKind::DebtReduction, FactKind::NewProductLaunch}) {
    // These kinds compare reported_value: 11 − 10 = +1, so the promise is met, and metric_value 0
    // is ignored.
    ConcallAuditReport r = audit_concall("X", {promise("Q2FY25", 10.0, kind)}, {quarter("Q2FY25", 0.0, 11.0)});
    EXPECT_EQ(r.promises_met, 1u) << variant_name(kind);
    EXPECT_DOUBLE_EQ(r.avg_variance_pct, 1.0) << variant_name(kind);
  }
}

// n promises: `met` delivered exactly, the rest missed by `miss` each.
ConcallAuditReport run_batch(int n, int met, double miss) {
  // Quarters Q0, Q1, ... each match one promise of 10. The first met quarters deliver exactly 10
  // and the rest deliver 10 + miss.
  std::vector<ConcallPromise> promises;
  std::vector<QuarterActual> quarters;
  for (int i = 0; i < n; ++i) {
    std::string q = "Q";
    q += std::to_string(i);
    promises.push_back(promise(q, 10.0));
    quarters.push_back(quarter(q, i < met ? 10.0 : 10.0 + miss));
  }
  return audit_concall("X", promises, quarters);
}

TEST(ConcallAudit, DeductionRules) {
  struct Case {
    int n, met;
    double miss;
    std::uint32_t score;
  } cases[] = {
      {100, 21, -10.0, 6},  // 21 with an average of -7.9 loses 15 once
      {5, 1, -10.0, 20},    // a score of exactly 20 keeps it
      {2, 1, -12.0, 35},    // 50 - 15
      {4, 2, -10.0, 50},    // average exactly -5.0: no deduction
      {3, 2, -10.0, 66},    // 66.66.. truncates
  };
  for (const Case& c : cases) {
    ConcallAuditReport r = run_batch(c.n, c.met, c.miss);
    EXPECT_EQ(r.credibility_score, c.score) << c.n << " " << c.met;
    // Stance must follow the score through the same bands that StanceBoundaries checks.
    EXPECT_EQ(r.stance, concall_stance_for(c.score));
  }
}

TEST(ConcallAudit, StanceBoundaries) {
  struct Case {
    std::uint32_t score;
    ConcallStance stance;
  } cases[] = {
      {100, ConcallStance::HighConfidence},
      {85, ConcallStance::HighConfidence},
      {84, ConcallStance::ConsistentExecution},
      {70, ConcallStance::ConsistentExecution},
      {69, ConcallStance::OverpromisingUnderdelivering},
      {50, ConcallStance::OverpromisingUnderdelivering},
      {49, ConcallStance::EvasiveAndDefensive},
      {30, ConcallStance::EvasiveAndDefensive},
      {29, ConcallStance::ChronicGuidanceMiss},
      {0, ConcallStance::ChronicGuidanceMiss},
  };
  for (const Case& c : cases) EXPECT_EQ(concall_stance_for(c.score), c.stance) << c.score;
}

TEST(ConcallAudit, NoPromisesGivesZeroScoreWithoutDividingByZero) {
  // With no promises, total and average stay zero; an empty company name is accepted.
  ConcallAuditReport r = audit_concall("", {}, concall_sample_quarters());
  EXPECT_EQ(r.promises_total, 0u);
  EXPECT_EQ(r.avg_variance_pct, 0.0);
  EXPECT_EQ(r.credibility_score, 0u);
  EXPECT_EQ(r.stance, ConcallStance::ChronicGuidanceMiss);
}

TEST(ConcallAudit, NonFiniteFiguresAreMissesNotUndefinedScores) {
  // A NaN promise fails the comparison, so it is missed. NaN carries into the average, yet the
  // score is 0, not undefined.
  ConcallAuditReport r = audit_concall("X", {promise("Q2FY25", std::nan(""))}, {quarter("Q2FY25", 1.0)});
  EXPECT_EQ(r.promises_met, 0u);
  EXPECT_EQ(r.promises_missed, 1u);
  EXPECT_TRUE(std::isnan(r.avg_variance_pct));
  EXPECT_EQ(r.credibility_score, 0u);
}

}  // namespace
}  // namespace talvorine

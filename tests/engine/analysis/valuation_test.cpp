/*
 * Checks the three-scenario valuation from build_scenario_valuation: EPS, multiple, target, upside
 * and CAGR for each case, plus the case labels, the blind-spot index and the disclaimer. Small
 * builders make a one-row company, a growth and share outlook, and a ROCE-only ratio set, so each
 * table row varies one input while the rest stay fixed. The earning path and the loss path (EPS at
 * or below zero) are tested separately. So are the floors that keep price, P/E and EPS at no less
 * than 1. The worked numbers follow a three-year horizon: base EPS 20 at 10% growth gives 20 ×
 * 1.1³ = 26.62.
 */
#include "engine/analysis/valuation.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/seeded.h"

namespace talvorine {
namespace {

// Expected values for one scenario. They are compared with EXPECT_DOUBLE_EQ, so each output must
// already be rounded to the literal's places (two for prices and EPS, one for percentages), not
// merely close to it.
struct Expected {
  double eps;
  double pe;
  double target;
  double upside;
  double cagr;
};

void expect_case(const ValuationCase& actual, const Expected& e) {
  // The scenario label is printed with any failing field, so a mismatch shows whether it came from
  // bear, base or bull.
  SCOPED_TRACE(actual.label);
  EXPECT_DOUBLE_EQ(actual.eps, e.eps);
  EXPECT_DOUBLE_EQ(actual.pe, e.pe);
  EXPECT_DOUBLE_EQ(actual.target_price, e.target);
  EXPECT_DOUBLE_EQ(actual.upside_pct, e.upside);
  EXPECT_DOUBLE_EQ(actual.cagr_pct, e.cagr);
}

// Exact disclaimer for the earning path. It is compared both whole and by length, so any change to
// the wording breaks both expectations.
const std::string kEarningDisclaimer =
    "RESEARCH & QUANTITATIVE SCENARIO SIMULATION ONLY: Under SEBI (Research Analysts) Regulations, 2014, "
    "these mathematical scenario outputs are educational simulations based on historic financial "
    "statements and probabilistic multiple expansion. They do not constitute formal investment advice "
    "or a solicitation to buy or sell securities.";

// Runs the seeded record through ratios and TAM outlook. Only the beneficiary flag varies, and it
// moves the blind-spot index by 10 (35 to 45) while every scenario figure stays the same.
TEST(ScenarioValuation, DixonWorkedExample) {
  const StockRecord dixon = seeded_record("DIXON");
  const auto ratios = compute_fundamental_ratios(dixon);
  const TamOutlook tam = build_tam_outlook(dixon);
  EXPECT_NEAR(projected_share_pct(tam), 5.2076, 1e-12);

  for (bool beneficiary : {false, true}) {
    SCOPED_TRACE(beneficiary);
    const ScenarioValuation v =
        build_scenario_valuation("DIXON", dixon, ratios, tam, assumed_pledge_pct(false), beneficiary);
    EXPECT_EQ(v.symbol, "DIXON");
    EXPECT_EQ(v.price, 14850.0);
    EXPECT_NEAR(v.eps, 62.5702, 5e-5);
    EXPECT_EQ(v.current_pe, 237.3);
    // Upside is target over price: 18259.48 / 14850 − 1 = 23.0%. The bull target ends below the
    // price (−8.7%) because its multiple of 28 is far under the current 237.3.
    expect_case(v.bear, {96.17, 189.9, 18259.48, 23.0, 7.1});
    expect_case(v.base, {206.24, 237.3, 48947.63, 229.6, 48.8});
    expect_case(v.bull, {484.48, 28.0, 13565.44, -8.7, -3.0});
    EXPECT_EQ(v.bear.label, "Bear Case (Industry Deceleration / Margin Compression)");
    EXPECT_EQ(v.base.label, "Base Case (Organic Industry Growth + Steady Margins)");
    EXPECT_EQ(v.bull.label, "Super-Cycle Bull Case (Market Share Accretion + Institutional Multiple Expansion)");
    EXPECT_EQ(v.blind_spot_index, beneficiary ? 45.0 : 35.0);
    // 45 stays under the detection threshold of 70 that BlindSpotIndex checks.
    EXPECT_FALSE(v.blind_spot_detected);
    EXPECT_EQ(v.disclaimer, kEarningDisclaimer);
    EXPECT_EQ(v.disclaimer.size(), 333U);
  }
}

// A company with one income row carrying `eps`.
StockRecord company(double price, double eps) {
  // pe_ratio 30 is set, but with an income row present the current P/E is price / EPS (400 / 20 =
  // 20 below). InputsAsUsed shows the stored ratio is read only when there are no income rows.
  StockRecord r;
  r.symbol = "CO";
  r.price = price;
  r.pe_ratio = 30.0;
  IncomeStatement inc;
  inc.eps = eps;
  r.income_statements = {inc};
  return r;
}

// An outlook with base growth `g`, market share `share` and year-3 bull share `share_y3`.
TamOutlook outlook(double g, double share, double share_y3) {
  // Bull years are sized to five so that index 2 (year 3) exists. projected_share_pct reads that
  // entry and, as DerivedValues shows, falls back to another value when the vector is shorter.
  TamOutlook t;
  t.base.revenue_cagr_pct = g;
  t.market_share_pct = share;
  t.bull.years.resize(5);
  t.bull.years[2].utilization_pct = share_y3;
  return t;
}

// Only ROCE is set; every other ratio keeps its default.
FundamentalRatios roce(double pct) {
  FundamentalRatios f;
  f.roce_pct = pct;
  return f;
}

// Each later row changes one input from the first row: the pledge, the sign of growth, or the
// price.
TEST(ScenarioValuation, EarningScenarios) {
  struct Case {
    const char* name;
    StockRecord record;
    std::optional<FundamentalRatios> ratios;
    TamOutlook tam;
    double pledge;
    Expected bear, base, bull;
    double current_pe;
  };
  // First row traced: current P/E is 400 / 20 = 20. Base EPS is 20 × 1.1³ = 26.62, which at P/E 20
  // gives 532.4, an upside of 33.1% and a CAGR of 10.0%. The bear P/E of 16 is 0.8 × 20, and 20.25
  // × 16 = 324, which is −19%.
  const Case cases[] = {
      {"share gain bonus and the first multiple row",
       company(400, 20),
       roce(30),
       outlook(10, 2, 5),
       0.0,
       {20.25, 16.0, 324.0, -19.0, -6.8},
       {26.62, 20.0, 532.4, 33.1, 10.0},
       {39.68, 32.0, 1269.76, 217.4, 47.0},
       20.0},
      {"an assumed pledge moves high ROCE to the second row",
       company(400, 20),
       roce(30),
       outlook(10, 2, 5),
       15.0,
       {20.25, 16.0, 324.0, -19.0, -6.8},
       {26.62, 20.0, 532.4, 33.1, 10.0},
       {39.68, 27.0, 1071.36, 167.8, 38.9},
       20.0},
      {"negative growth shrinks base but not bear",
       company(400, 20),
       roce(10),
       outlook(-10, 2, 1),
       0.0,
       {18.0, 16.0, 288.0, -28.0, -10.4},
       {14.58, 20.0, 291.6, -27.1, -10.0},
       {11.21, 23.0, 257.83, -35.5, -13.6},
       20.0},
      {"a high multiple is cut to the bull cap",
       company(2000, 20),
       roce(10),
       outlook(10, 2, 1),
       0.0,
       {20.25, 80.0, 1620.0, -19.0, -6.8},
       {26.62, 100.0, 2662.0, 33.1, 10.0},
       {32.49, 28.0, 909.72, -54.5, -23.1},
       100.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The bear and base results match across the first two rows, so the pledge changes only the
    // bull multiple (32 to 27).
    const ScenarioValuation v = build_scenario_valuation("CO", c.record, c.ratios, c.tam, c.pledge, false);
    expect_case(v.bear, c.bear);
    expect_case(v.base, c.base);
    expect_case(v.bull, c.bull);
    EXPECT_EQ(v.current_pe, c.current_pe);
  }
}

TEST(ScenarioValuation, BullMultipleFloorsAndCaps) {
  struct Case {
    double ratios_roce;
    double pledge;
    double price;  // EPS 10, so Q = price / 10
    double pe;
  };
  // Q is the current P/E. The rows sample low and high Q at ROCE above and below 18, with and
  // without the 15% pledge, and pin the bull multiple produced in each case.
  const Case cases[] = {
      {25.0, 0.0, 50.0, 25.0},   {25.0, 0.0, 1000.0, 45.0}, {25.0, 15.0, 50.0, 20.0},
      {18.0, 0.0, 1000.0, 35.0}, {17.9, 0.0, 50.0, 15.0},   {17.9, 0.0, 200.0, 23.0},
  };
  for (const Case& c : cases) {
    const ScenarioValuation v =
        build_scenario_valuation("CO", company(c.price, 10.0), roce(c.ratios_roce), outlook(10, 2, 2), c.pledge, false);
    EXPECT_DOUBLE_EQ(v.bull.pe, c.pe) << c.ratios_roce << " " << c.pledge << " " << c.price;
  }
}

TEST(ScenarioValuation, BlindSpotIndex) {
  struct Case {
    std::optional<FundamentalRatios> ratios;
    double g;
    double price;  // EPS 10
    double pledge;
    bool beneficiary;
    double index;
  };
  // Detection is index >= 70, so the first row, at exactly 70, must be detected.
  const Case cases[] = {
      {roce(20), 15, 250, 0, false, 70},        // 30 + 15 + 15 + 10: exactly the threshold
      {roce(20), 15, 250, 15, false, 60},       // pledge removes 10
      {roce(19.9), 25, 180, 0, true, 85},       // 15 + 25 + 25 + 10 + 10
      {std::nullopt, 14.9, 251, 0, false, 25},  // ROCE defaults to 15
      {roce(14.9), 0, 1000, 15, false, 0},     {roce(30), 30, 100, 0, true, 100},
  };
  for (const Case& c : cases) {
    const ScenarioValuation v =
        build_scenario_valuation("CO", company(c.price, 10.0), c.ratios, outlook(c.g, 2, 2), c.pledge, c.beneficiary);
    EXPECT_EQ(v.blind_spot_index, c.index) << c.index;
    EXPECT_EQ(v.blind_spot_detected, c.index >= 70.0) << c.index;
  }
}

TEST(ScenarioValuation, LossMakers) {
  struct Case {
    double price;
    double eps;
    Expected bear, base, bull;
    const char* eps_text;
  };
  // On the loss path the targets are fixed multiples of the price (0.5, 1.0 and 1.35), not EPS ×
  // P/E. A price of 200 gives 100, 200 and 270, and CAGR is (target / price)^(1/3) − 1, so 0.5
  // gives −20.6%. Bear EPS is 1.5 × the loss (−5 gives −7.5), base EPS is 0 and bull EPS is 1 at
  // P/E 15.
  const Case cases[] = {
      {200.0,
       -5.0,
       {-7.5, 0.0, 100.0, -50.0, -20.6},
       {0.0, 0.0, 200.0, 0.0, 0.0},
       {1.0, 15.0, 270.0, 35.0, 10.5},
       "-5.00"},
      {200.0,
       0.0,
       {0.0, 0.0, 100.0, -50.0, -20.6},
       {0.0, 0.0, 200.0, 0.0, 0.0},
       {1.0, 15.0, 270.0, 35.0, 10.5},
       "0.00"},
      // A price below 1 is valued at 1.
      {0.25, -1.0, {-1.5, 0.0, 0.5, -50.0, -20.6}, {0.0, 0.0, 1.0, 0.0, 0.0}, {1.0, 15.0, 1.35, 35.0, 10.5}, "-1.00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.eps_text);
    const ScenarioValuation v =
        build_scenario_valuation("LOSS", company(c.price, c.eps), roce(40), outlook(50, 1, 9), 0.0, true);
    expect_case(v.bear, c.bear);
    expect_case(v.base, c.base);
    expect_case(v.bull, c.bull);
    EXPECT_EQ(v.bear.label, "Bear Case (Continued Cash Burn / Share Dilution)");
    EXPECT_EQ(v.base.label, "Base Case (Break-Even Trajectory / Operational Restructuring)");
    EXPECT_EQ(v.bull.label, "Turnaround Speculative Case (Turnaround to Modest Profitability)");
    // The disclaimer embeds EPS to two places, as in the eps_text column.
    EXPECT_EQ(v.disclaimer, std::string("RESEARCH & QUANTITATIVE SCENARIO SIMULATION ONLY: [ALERT: LOSS is "
                                        "currently loss-making with trailing EPS of ") +
                                c.eps_text + ". Trailing P/E is N/A.]");
    EXPECT_EQ(v.price, std::fmax(c.price, 1.0));
    EXPECT_EQ(v.eps, c.eps);
    EXPECT_EQ(v.current_pe, 0.0);
    EXPECT_EQ(v.blind_spot_index, 0.0);
    EXPECT_FALSE(v.blind_spot_detected);
  }
}

TEST(ScenarioValuation, InputsAsUsed) {
  // Without income rows EPS = max(price / max(P/E, 1), 1).
  StockRecord no_income = company(500.0, 0.0);
  no_income.income_statements.clear();
  no_income.pe_ratio = 25.0;
  // Trace: 500 / max(25, 1) = 20, which is above the floor of 1.
  const ScenarioValuation a = build_scenario_valuation("CO", no_income, std::nullopt, outlook(0, 2, 2), 0, false);
  EXPECT_EQ(a.eps, 20.0);
  EXPECT_EQ(a.current_pe, 25.0);

  no_income.pe_ratio = 0.0;  // P/E floored at 1
  EXPECT_EQ(build_scenario_valuation("CO", no_income, std::nullopt, outlook(0, 2, 2), 0, false).eps, 500.0);
  no_income.price = 0.5;  // EPS floored at 1, price valued at 1
  const ScenarioValuation b = build_scenario_valuation("CO", no_income, std::nullopt, outlook(0, 2, 2), 0, false);
  EXPECT_EQ(b.eps, 1.0);
  EXPECT_EQ(b.price, 1.0);
  // The current P/E is then 1 / 1 = 1.
  EXPECT_EQ(b.current_pe, 1.0);

  // A price below 1 with positive EPS: P = 1, Q = max(1 / EPS, 1).
  const ScenarioValuation c =
      build_scenario_valuation("CO", company(0.5, 0.1), std::nullopt, outlook(0, 2, 2), 0, false);
  EXPECT_EQ(c.price, 1.0);
  // 1 / 0.1 = 10, so Q is 10.
  EXPECT_EQ(c.current_pe, 10.0);
}

TEST(ScenarioValuation, DerivedValues) {
  TamOutlook short_bull = outlook(10, 4, 9);
  // With only two bull years there is no year-3 entry, so the fallback gives 6 instead of the
  // stored 9.
  short_bull.bull.years.resize(2);
  EXPECT_EQ(projected_share_pct(short_bull), 6.0);
  EXPECT_EQ(projected_share_pct(outlook(10, 4, 9)), 9.0);
  // The flag maps to 15% or 0%, the pledge values used in the tables above.
  EXPECT_EQ(assumed_pledge_pct(true), 15.0);
  EXPECT_EQ(assumed_pledge_pct(false), 0.0);
}

}  // namespace
}  // namespace talvorine

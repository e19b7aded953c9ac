/*
 * Checks compute_fundamental_ratios against hand-worked figures: two seeded records, records
 * missing their income or balance rows, and a table of edge cases. Each case starts from
 * baseline(), changes it through income() and balance(), and then checks one ratio and the health
 * score. The traced scores fix the bands: ROCE 0, 10 and 20 give a base of 4.0, 5.0 and 6.0, and
 * ROCE 25, 33.3 and 100 give 6.5. A D/E of 0.25 or 0.5 adds 0.5, 1.5 adds nothing, and the 999
 * sentinel takes away 1.5. The total is clamped at 1.
 */
#include "engine/analysis/fundamentals.h"

#include <gtest/gtest.h>

#include <functional>

#include "engine/seeded.h"

namespace talvorine {
namespace {

// Each tolerance is half a unit in the last digit quoted, so every figure is pinned to the
// precision shown.
TEST(FundamentalRatios, SeededWorkedExamples) {
  const auto dixon = compute_fundamental_ratios(seeded_record("DIXON"));
  ASSERT_TRUE(dixon.has_value());
  EXPECT_NEAR(dixon->roce_pct, 3.0499, 5e-5);
  EXPECT_NEAR(dixon->debt_to_equity, 0.01123, 5e-6);
  EXPECT_EQ(dixon->margin_trend_pts, 0.0);
  EXPECT_NEAR(dixon->pe_zscore, 2.0556, 5e-5);
  EXPECT_NEAR(dixon->cfo_to_pat, 1.05, 1e-12);
  EXPECT_EQ(dixon->current_ratio, 2.0);
  EXPECT_NEAR(dixon->interest_coverage, 39.22, 5e-3);
  EXPECT_FLOAT_EQ(dixon->health_score, 5.3F);

  const auto tcs = compute_fundamental_ratios(seeded_record("TCS"));
  ASSERT_TRUE(tcs.has_value());
  // TCS has no debt, and its coverage is the 99 given when interest counts as none, as it does for
  // interest of 0 or 0.001 in the edge cases.
  EXPECT_EQ(tcs->interest_coverage, 99.0);
  EXPECT_EQ(tcs->debt_to_equity, 0.0);
  EXPECT_FLOAT_EQ(tcs->health_score, 7.0F);
}

// An empty income list or an empty balance list makes the result absent even though other rows
// remain. An empty cash-flow list does not, as the edge cases show.
TEST(FundamentalRatios, AbsentWithoutIncomeOrBalanceRows) {
  StockRecord no_income = seeded_record("DIXON");
  no_income.income_statements.clear();
  EXPECT_FALSE(compute_fundamental_ratios(no_income).has_value());

  StockRecord no_balance = seeded_record("DIXON");
  no_balance.balance_sheets.clear();
  EXPECT_FALSE(compute_fundamental_ratios(no_balance).has_value());
}

// A company whose every ratio sits in a neutral or known band:
// equity 400, debt 100 (D/E 0.25, +0.5), EBIT 100 on capital 500 (ROCE 20,
// base 6.0), cash conversion 1.0 (+0.5), coverage 10 (+0.5), P/E at its mean.
StockRecord baseline() {
  StockRecord r;
  r.symbol = "BASE";
  // With P/E at its mean, the z-score is (20 - 20) / 2 = 0, so valuation adds nothing to the
  // baseline score.
  r.pe_ratio = 20.0;
  r.pe_mean = 20.0;
  r.pe_std_dev = 2.0;
  IncomeStatement inc;
  inc.ebitda_cr = 100.0;
  inc.ebitda_margin_pct = 20.0;
  inc.interest_cr = 10.0;
  inc.pat_cr = 50.0;
  r.income_statements = {inc};
  BalanceSheet bal;
  bal.share_capital_cr = 100.0;
  bal.reserves_cr = 300.0;
  bal.total_debt_cr = 100.0;
  // The current ratio is 200 / 100 = 2.0. The case with no current liabilities shows that this
  // ratio leaves the score unchanged.
  bal.current_assets_cr = 200.0;
  bal.current_liabilities_cr = 100.0;
  r.balance_sheets = {bal};
  CashFlowStatement cf;
  // Operating cash flow equals PAT, which gives a conversion of 1.0.
  cf.operating_cash_flow_cr = 50.0;
  r.cash_flows = {cf};
  return r;
}

// Both helpers return the last row, so every change lands on the latest statement. After margins()
// replaces the list, income() reaches the new last row.
IncomeStatement& income(StockRecord& r) { return r.income_statements.back(); }
BalanceSheet& balance(StockRecord& r) { return r.balance_sheets.back(); }

// The rows copy the baseline's EBITDA, interest and PAT and differ only in margin, so only the
// margin trend moves. The expected trends match the last margin minus the median of all margins.
// For {10, 30, 20, 40} the median is 25, so the trend is 40 - 25 = 15, worth +0.8 (8.3).
std::vector<IncomeStatement> margins(std::initializer_list<double> values) {
  std::vector<IncomeStatement> rows;
  for (double v : values) {
    IncomeStatement row;
    row.ebitda_cr = 100.0;
    row.interest_cr = 10.0;
    row.pat_cr = 50.0;
    row.ebitda_margin_pct = v;
    rows.push_back(row);
  }
  return rows;
}

TEST(FundamentalRatios, EdgeCases) {
  struct Case {
    const char* name;
    std::function<void(StockRecord&)> change;
    std::function<void(const FundamentalRatios&)> check;
    float health;
  };
  const Case cases[] = {
      {"baseline", [](StockRecord&) {},
       [](const FundamentalRatios& f) {
         EXPECT_EQ(f.roce_pct, 20.0);
         EXPECT_EQ(f.debt_to_equity, 0.25);
         EXPECT_EQ(f.current_ratio, 2.0);
         EXPECT_EQ(f.interest_coverage, 10.0);
         EXPECT_EQ(f.pe_zscore, 0.0);
       },
       7.5F},
      {"no cash-flow rows count as full conversion",
       [](StockRecord& r) {
         // With no cash-flow rows, conversion is taken as 1.0 whatever the profit, so the score
         // stays at 7.5.
         r.cash_flows.clear();
         income(r).pat_cr = -5.0;  // would give -1.0 with a cash-flow row
       },
       [](const FundamentalRatios& f) { EXPECT_EQ(f.cfo_to_pat, 1.0); }, 7.5F},
      {"zero equity", [](StockRecord& r) { balance(r).share_capital_cr = balance(r).reserves_cr = 0.0; },
       [](const FundamentalRatios& f) {
         // Zero equity makes D/E the 999 sentinel. Capital employed is then the debt alone, so
         // ROCE is 100 / 100 = 100.
         EXPECT_EQ(f.debt_to_equity, 999.0);
         EXPECT_EQ(f.roce_pct, 100.0);
       },
       // ROCE 100 (6.5) - 1.5 + 0.5 + 0.5
       6.0F},
      {"negative equity with no capital employed",
       [](StockRecord& r) {
         // Equity of -100 plus debt of 100 leaves capital employed at 0, and ROCE comes out as 0.
         balance(r).share_capital_cr = 0.0;
         balance(r).reserves_cr = -100.0;
       },
       [](const FundamentalRatios& f) {
         EXPECT_EQ(f.debt_to_equity, 999.0);
         EXPECT_EQ(f.roce_pct, 0.0);
       },
       // 4.0 - 1.5 + 0.5 + 0.5
       3.5F},
      {"negative profit", [](StockRecord& r) { income(r).pat_cr = -50.0; },
       [](const FundamentalRatios& f) { EXPECT_EQ(f.cfo_to_pat, -1.0); }, 6.0F},
      {"negative operating cash flow", [](StockRecord& r) { r.cash_flows[0].operating_cash_flow_cr = -1.0; },
       [](const FundamentalRatios& f) { EXPECT_EQ(f.cfo_to_pat, -1.0); }, 6.0F},
      {"weak cash conversion between 0.5 and 1 changes nothing",
       [](StockRecord& r) { r.cash_flows[0].operating_cash_flow_cr = 25.0; },
       [](const FundamentalRatios& f) { EXPECT_EQ(f.cfo_to_pat, 0.5); }, 7.0F},
      {"interest of exactly 0.001 counts as none", [](StockRecord& r) { income(r).interest_cr = 0.001; },
       [](const FundamentalRatios& f) { EXPECT_EQ(f.interest_coverage, 99.0); }, 7.5F},
      {"coverage below 2", [](StockRecord& r) { income(r).interest_cr = 60.0; },
       [](const FundamentalRatios& f) { EXPECT_NEAR(f.interest_coverage, 1.6667, 1e-4); }, 6.0F},
      {"tiny P/E deviation divides by 1",
       [](StockRecord& r) {
         // A deviation of 0.001 is replaced by 1, so z = (18.5 - 20) / 1 = -1.5. That adds 0.7:
         // 7.5 + 0.7 = 8.2.
         r.pe_std_dev = 0.001;
         r.pe_ratio = 18.5;
       },
       [](const FundamentalRatios& f) { EXPECT_EQ(f.pe_zscore, -1.5); }, 8.2F},
      {"P/E z-score of exactly 2 is not expensive", [](StockRecord& r) { r.pe_ratio = 24.0; },
       [](const FundamentalRatios& f) { EXPECT_EQ(f.pe_zscore, 2.0); }, 7.5F},
      {"even number of margins",
       [](StockRecord& r) {
         r.income_statements = margins({10, 30, 20, 40});
       },
       [](const FundamentalRatios& f) { EXPECT_EQ(f.margin_trend_pts, 15.0); }, 8.3F},
      {"odd number of margins",
       [](StockRecord& r) {
         // The latest margin, 20, equals the median, 20, so the trend is 0.
         r.income_statements = margins({10, 30, 20});
       },
       [](const FundamentalRatios& f) { EXPECT_EQ(f.margin_trend_pts, 0.0); }, 7.5F},
      {"falling margin",
       [](StockRecord& r) {
         // The latest margin, 20, against a median of 30 gives -10, which costs 0.8: 7.5 - 0.8 =
         // 6.7.
         r.income_statements = margins({30, 40, 20});
       },
       [](const FundamentalRatios& f) { EXPECT_EQ(f.margin_trend_pts, -10.0); }, 6.7F},
      {"ROCE exactly 25", [](StockRecord& r) { income(r).ebitda_cr = 125.0; },
       [](const FundamentalRatios& f) { EXPECT_EQ(f.roce_pct, 25.0); }, 8.0F},
      {"ROCE exactly 18", [](StockRecord& r) { income(r).ebitda_cr = 90.0; },
       [](const FundamentalRatios& f) { EXPECT_EQ(f.roce_pct, 18.0); }, 7.5F},
      {"ROCE exactly 10", [](StockRecord& r) { income(r).ebitda_cr = 50.0; },
       // coverage 5 changes nothing
       [](const FundamentalRatios& f) { EXPECT_EQ(f.roce_pct, 10.0); }, 6.0F},
      {"D/E exactly 1.5 changes nothing", [](StockRecord& r) { balance(r).total_debt_cr = 600.0; },
       [](const FundamentalRatios& f) { EXPECT_EQ(f.debt_to_equity, 1.5); },
       // ROCE 100 / 1000 = 10 (5.0) + 0.5 + 0.5; coverage 10
       6.0F},
      {"D/E exactly 0.5",
       [](StockRecord& r) {
         balance(r).reserves_cr = 100.0;  // equity 200, debt 100
       },
       [](const FundamentalRatios& f) { EXPECT_EQ(f.debt_to_equity, 0.5); },
       // ROCE 100 / 300 = 33.3: 6.5 + 0.5 + 0.5 + 0.5
       8.0F},
      {"no current liabilities", [](StockRecord& r) { balance(r).current_liabilities_cr = 0.0; },
       [](const FundamentalRatios& f) { EXPECT_EQ(f.current_ratio, 1.5); }, 7.5F},
      {"every penalty clamps at 1",
       [](StockRecord& r) {
         // Each change sets off one penalty: the margin falls, coverage is 5 / 5 = 1, profit is
         // negative, equity is zero, and the P/E z-score is (30 - 20) / 2 = 5.
         r.income_statements = margins({30, 40, 20});
         income(r).ebitda_cr = 5.0;
         income(r).interest_cr = 5.0;
         income(r).pat_cr = -1.0;
         balance(r).reserves_cr = -100.0;  // equity 0
         r.pe_ratio = 30.0;
       },
       [](const FundamentalRatios& f) { EXPECT_EQ(f.debt_to_equity, 999.0); },
       // 4.0 - 1.5 - 0.8 - 0.7 - 1.0 - 1.0 = -1.0
       1.0F},
      {"every bonus reaches exactly 10",
       [](StockRecord& r) {
         // The margin trend is 30 - 20 = 10, debt and interest are zero, ROCE is 200 / 400 = 50,
         // and the z-score is (10 - 20) / 2 = -5.
         r.income_statements = margins({10, 20, 30});
         income(r).ebitda_cr = 200.0;
         income(r).interest_cr = 0.0;
         balance(r).total_debt_cr = 0.0;
         r.pe_ratio = 10.0;
       },
       [](const FundamentalRatios& f) { EXPECT_EQ(f.margin_trend_pts, 10.0); }, 10.0F},
  };
  // Each case starts from a fresh baseline, so no change carries over into the next case.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StockRecord r = baseline();
    c.change(r);
    const auto f = compute_fundamental_ratios(r);
    ASSERT_TRUE(f.has_value());
    c.check(*f);
    // EXPECT_FLOAT_EQ allows a few units of rounding, so a sum such as 7.5 + 0.7 still matches
    // 8.2F.
    EXPECT_FLOAT_EQ(f->health_score, c.health);
  }
}

}  // namespace
}  // namespace talvorine

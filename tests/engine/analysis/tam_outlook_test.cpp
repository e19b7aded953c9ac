/*
 * Checks build_tam_outlook, which looks up a market size and growth rate for the record's sector
 * and derives market share from the latest revenue. It then projects bear, base and bull five-year
 * scenarios through project_s_curve and scores the result with tam_score. In each scenario,
 * capacity compounds at the sector growth rate and is multiplied by a utilization that starts near
 * the market share, rises by a fixed step each year and stops at 90%. The record's margins and
 * share count turn that revenue into EBITDA, PAT and EPS. The tests fix one worked record, the
 * sector table, the score bands and the fallbacks for missing or extreme inputs.
 */
#include "engine/analysis/tam_outlook.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/seeded.h"

namespace talvorine {
namespace {

// An ASSERT inside a void helper only returns from the helper, so the calling test keeps running
// after a failure.
void expect_five_years(const SCurveProjection& p) {
  ASSERT_EQ(p.years.size(), 5U) << p.scenario;
  for (std::size_t i = 0; i < p.years.size(); ++i) EXPECT_EQ(p.years[i].year, static_cast<int>(i + 1));
}

// Market share is 17690 revenue over a 2,500,000 market, or 0.7076%. Year-5 capacity is 2,500,000
// × 1.1^5 = 4,026,275. Base utilization gains 0.5 a year, reaching 0.7076 + 2.5 = 3.2076. Revenue
// is therefore 4,026,275 × 3.2076% ≈ 129,146.8, a five-year CAGR of about 48.82% from 17690.
TEST(TamOutlook, DixonWorkedExample) {
  const TamOutlook t = build_tam_outlook(seeded_record("DIXON"));
  EXPECT_EQ(t.tam_cr, 2'500'000.0);
  EXPECT_NEAR(t.market_share_pct, 0.7076, 1e-12);

  EXPECT_EQ(t.base.scenario, "Base (Expected)");
  expect_five_years(t.base);
  EXPECT_NEAR(t.base.years[4].capacity, 4'026'275.0, 1e-6);
  EXPECT_NEAR(t.base.years[4].utilization_pct, 3.2076, 1e-12);
  EXPECT_NEAR(t.base.years[4].revenue, 129'146.7969, 1e-6);
  EXPECT_NEAR(t.base.revenue_cagr_pct, 48.8234, 5e-5);

  EXPECT_EQ(t.bear.scenario, "Conservative (Bear)");
  expect_five_years(t.bear);
  // The bear case starts at 0.98 of the share and adds nothing afterwards. The bull case adds 1.5
  // a year, reaching 0.7076 + 4.5 = 5.2076 by year 3.
  EXPECT_NEAR(t.bear.years[0].utilization_pct, 0.98 * 0.7076, 1e-12);
  EXPECT_EQ(t.bear.years[4].utilization_pct, t.bear.years[0].utilization_pct);  // held flat
  EXPECT_NEAR(t.bear.revenue_cagr_pct, 5.57, 5e-3);

  EXPECT_EQ(t.bull.scenario, "Best (Super-Cycle)");
  expect_five_years(t.bull);
  EXPECT_NEAR(t.bull.years[2].utilization_pct, 5.2076, 1e-12);
  EXPECT_NEAR(t.bull.revenue_cagr_pct, 86.12, 5e-3);

  // A CAGR above 25 gives the top band of 7.5. A share below 1% gives headroom over 100, which
  // adds 1.5, for a total of 9.0.
  EXPECT_FLOAT_EQ(t.tam_score, 9.0F);

  // Margins carried into the rows: EBITDA 4.4 %, PAT 375 / 17690, shares 89000 / 14850.
  const SCurveYear& y1 = t.base.years[0];
  EXPECT_DOUBLE_EQ(y1.ebitda, 4.4 / 100.0 * y1.revenue);
  EXPECT_DOUBLE_EQ(y1.pat, 375.0 / 17690.0 * 100.0 / 100.0 * y1.revenue);
  EXPECT_DOUBLE_EQ(y1.eps, y1.pat / (89000.0 / 14850.0));
}

// A share of 11.47% gives headroom of about 8.7. That adds 0.8 to the 6.0 band earned by a 13.9%
// CAGR, for a total of 6.8.
TEST(TamOutlook, TcsWorkedExample) {
  const TamOutlook t = build_tam_outlook(seeded_record("TCS"));
  EXPECT_EQ(t.tam_cr, 2'100'000.0);
  EXPECT_NEAR(t.market_share_pct, 11.47, 5e-3);
  EXPECT_NEAR(t.base.revenue_cagr_pct, 13.90, 5e-3);
  EXPECT_FLOAT_EQ(t.tam_score, 6.8F);
}

TEST(TamOutlook, SectorTable) {
  struct Case {
    const char* sector;
    double tam;
    double growth;
  };
  // Lower-cased substring keys are tried in a fixed order, so a short key can match early. "it"
  // inside "capital" picks the 2,100,000 entry, and "ev" inside "beverages" picks the 1,200,000
  // entry. Electronics EMS & PLI gets the same figures as the empty label.
  const Case cases[] = {
      {"Capital Goods", 2'100'000.0, 9.5},  // "it" inside capital
      {"Automotive Software", 2'100'000.0, 9.5},
      {"Consumer Tech & Quick Commerce", 2'100'000.0, 9.5},
      {"Financial Services", 18'000'000.0, 13.0},
      {"Automotive & EV", 1'200'000.0, 11.5},
      {"Beverages", 1'200'000.0, 11.5},  // "ev" inside beverages
      {"Pharmaceuticals", 450'000.0, 10.5},
      {"Retail Consumer", 1'100'000.0, 9.0},
      {"Renewable Energy & Wind", 1'500'000.0, 15.0},
      {"Specialty Chemicals", 350'000.0, 12.0},
      {"Steel", 800'000.0, 7.5},
      {"Telecommunications", 400'000.0, 12.5},
      {"TELECOM", 400'000.0, 12.5},  // matched lower-cased
      {"Electronics EMS & PLI", 2'500'000.0, 10.0},
      {"", 2'500'000.0, 10.0},
  };
  for (const Case& c : cases) {
    const SectorTam t = lookup_sector_tam(c.sector);
    EXPECT_EQ(t.tam_cr, c.tam) << c.sector;
    EXPECT_EQ(t.growth_pct, c.growth) << c.sector;
  }
}

TEST(TamOutlook, ScoreBands) {
  struct Case {
    double cagr;
    double share;
    float score;
  };
  const Case cases[] = {
      {25.0, 50.0, 7.5F}, {24.99, 50.0, 6.8F}, {18.0, 50.0, 6.8F}, {12.0, 50.0, 6.0F},
      {6.0, 50.0, 5.0F},  {5.99, 50.0, 3.5F},  {-3.0, 50.0, 3.5F}, {6.0, 10.0, 6.5F},  // headroom exactly 10
      {6.0, 25.0, 5.8F},                                                               // headroom exactly 4
      {6.0, 66.0, 5.0F},                                                               // headroom 1.52: no change
      {6.0, 95.0, 4.0F},                                                               // headroom under 1.5 subtracts 1
      {5.0, 95.0, 2.5F},  {30.0, 1.0, 9.0F},
  };
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(tam_score(c.cagr, c.share), c.score) << c.cagr << " " << c.share;
  }
}

// Without an income statement, the revenue base falls back to 1000, with a 15% EBITDA margin and a
// 10% PAT margin.
TEST(TamOutlook, EdgeCases) {
  StockRecord no_income = seeded_record("DIXON");
  no_income.income_statements.clear();
  const TamOutlook a = build_tam_outlook(no_income);
  EXPECT_NEAR(a.market_share_pct, 1000.0 / 2'500'000.0 * 100.0, 1e-15);
  const SCurveYear& y = a.base.years[0];
  EXPECT_DOUBLE_EQ(y.ebitda, 0.15 * y.revenue);
  EXPECT_DOUBLE_EQ(y.pat, 0.10 * y.revenue);

  // Zero revenue sets the share to the 0.01 floor and gives no revenue growth. The score is
  // therefore 3.5 plus the 1.5 headroom bonus.
  StockRecord zero_revenue = seeded_record("DIXON");
  zero_revenue.income_statements[0].revenue_cr = 0.0;
  const TamOutlook b = build_tam_outlook(zero_revenue);
  EXPECT_EQ(b.market_share_pct, 0.01);
  EXPECT_EQ(b.base.revenue_cagr_pct, 0.0);
  EXPECT_FLOAT_EQ(b.tam_score, 5.0F);

  // Revenue above the market size caps the share at 95. All three scenarios then start at the 90
  // utilization cap, including the bear case, whose 0.98 × 95 = 93.1 is pulled down.
  StockRecord giant = seeded_record("DIXON");
  giant.income_statements[0].revenue_cr = 3'000'000.0;
  const TamOutlook c = build_tam_outlook(giant);
  EXPECT_EQ(c.market_share_pct, 95.0);
  EXPECT_EQ(c.base.years[0].utilization_pct, 90.0);
  EXPECT_EQ(c.bull.years[0].utilization_pct, 90.0);
  EXPECT_EQ(c.bear.years[0].utilization_pct, 90.0);  // 93.1 pulled down

  // A loss keeps PAT and EPS negative in every year. PAT CAGR is reported as 0, while EBITDA still
  // grows.
  StockRecord loss = seeded_record("DIXON");
  loss.income_statements[0].pat_cr = -100.0;
  const TamOutlook d = build_tam_outlook(loss);
  for (const SCurveProjection* p : {&d.bear, &d.base, &d.bull}) {
    for (const SCurveYear& year : p->years) {
      EXPECT_LT(year.pat, 0.0);
      EXPECT_LT(year.eps, 0.0);
    }
    EXPECT_EQ(p->pat_cagr_pct, 0.0);
    EXPECT_GT(p->ebitda_cagr_pct, 0.0);
  }

  // A zero price divides by 1 and a zero market cap uses one share.
  StockRecord no_market = seeded_record("DIXON");
  no_market.price = 0.0;
  no_market.market_cap_cr = 0.0;
  const TamOutlook e = build_tam_outlook(no_market);
  EXPECT_DOUBLE_EQ(e.base.years[0].eps, e.base.years[0].pat);
}

// The arguments are the label, base revenue, base EBITDA, base PAT, share count, market size,
// starting utilization, growth percent and yearly step. Starting at 89 with a 0.5 step gives 89.5,
// after which the 90 cap applies. Year-1 capacity is 1000 × 1.1 = 1100. Each CAGR compares a
// year-5 value with the base passed in, using EBITDA and PAT margins of 20/100 and 10/100.
TEST(SCurve, UtilisationCapAndCagrs) {
  const SCurveProjection p = project_s_curve("x", 100.0, 20.0, 10.0, 2.0, 1000.0, 89.0, 10.0, 0.5);
  ASSERT_EQ(p.years.size(), 5U);
  EXPECT_EQ(p.years[0].utilization_pct, 89.5);
  EXPECT_EQ(p.years[1].utilization_pct, 90.0);
  EXPECT_EQ(p.years[4].utilization_pct, 90.0);
  EXPECT_DOUBLE_EQ(p.years[0].capacity, 1100.0);
  EXPECT_DOUBLE_EQ(p.years[0].eps, p.years[0].pat / 2.0);
  const double rev5 = p.years[4].revenue;
  EXPECT_DOUBLE_EQ(p.revenue_cagr_pct, (std::pow(rev5 / 100.0, 0.2) - 1.0) * 100.0);
  EXPECT_DOUBLE_EQ(p.ebitda_cagr_pct, (std::pow(0.2 * rev5 / 20.0, 0.2) - 1.0) * 100.0);
  EXPECT_DOUBLE_EQ(p.pat_cagr_pct, (std::pow(0.1 * rev5 / 10.0, 0.2) - 1.0) * 100.0);

  // A non-positive base revenue gives no revenue growth; the EBITDA and PAT
  // bases are floored at 0.01.
  const SCurveProjection q = project_s_curve("y", 0.0, 20.0, 10.0, 1.0, 1000.0, 10.0, 0.0, 0.0);
  EXPECT_EQ(q.revenue_cagr_pct, 0.0);
  EXPECT_DOUBLE_EQ(q.ebitda_cagr_pct, (std::pow(20.0 / 0.01, 0.2) - 1.0) * 100.0);
  EXPECT_DOUBLE_EQ(q.pat_cagr_pct, (std::pow(10.0 / 0.01, 0.2) - 1.0) * 100.0);
}

}  // namespace
}  // namespace talvorine

/*
 * Checks that expand_seed_stock turns one flat seed row into a record with exactly one income
 * statement, one balance sheet and one cash-flow row. It also checks that AnalysisEngine stores
 * one expanded record per seed row in its StockDatabase. One worked row fixes every derived field,
 * and other tests fix the debt-free path and the zero-price fallback. The database tests cover
 * exact-key lookup, returned copies and replace-on-insert. The engine's macro indicators and
 * policy items are checked here too, because the macro policy tests rely on their values.
 */
#include "engine/analysis/seed_data.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/report/analysis_engine.h"
#include "engine/seeded.h"

namespace talvorine {
namespace {

// Share capital is the 89000 market cap divided by the 14850 price, about 5.99327. EPS is the 375
// PAT divided by that share count, about 62.57. Free cash flow is operating plus investing cash
// flow: 393.75 - 150 = 243.75.
TEST(SeedExpansion, DixonDerivedRows) {
  const StockRecord r = expand_seed_stock(seed_row("DIXON"));
  ASSERT_EQ(r.income_statements.size(), 1U);
  ASSERT_EQ(r.balance_sheets.size(), 1U);
  ASSERT_EQ(r.cash_flows.size(), 1U);
  const IncomeStatement& inc = r.income_statements[0];
  const BalanceSheet& bal = r.balance_sheets[0];
  const CashFlowStatement& cf = r.cash_flows[0];

  struct Case {
    const char* field;
    double actual;
    double expected;
    double tolerance;
  };
  // A tolerance of 0.0 means the value must be exact, while 1e-9 only absorbs rounding from
  // multiplication. Several balance-sheet amounts are fixed fractions of the 89000 market cap: 0.3
  // gives 26700, 0.2 gives 17800, 0.1 gives 8900 and 0.08 gives 7120.
  const Case cases[] = {
      {"share_capital_cr", bal.share_capital_cr, 5.99327, 5e-6},
      {"eps", inc.eps, 62.5702, 5e-5},
      {"depreciation_cr", inc.depreciation_cr, 93.6, 1e-9},
      {"interest_cr", inc.interest_cr, 17.5, 1e-9},
      {"pbt_cr", inc.pbt_cr, 668.9, 1e-9},
      {"tax_rate_pct", inc.tax_rate_pct, 25.0, 0.0},
      {"reserves_cr", bal.reserves_cr, 22250.0, 0.0},
      {"total_debt_cr", bal.total_debt_cr, 250.0, 0.0},
      {"extra_amount_1_cr", bal.extra_amount_1_cr, 26700.0, 1e-9},
      {"extra_amount_2_cr", bal.extra_amount_2_cr, 8900.0, 1e-9},
      {"current_assets_cr", bal.current_assets_cr, 17800.0, 1e-9},
      {"current_liabilities_cr", bal.current_liabilities_cr, 8900.0, 1e-9},
      {"extra_amount_3_cr", bal.extra_amount_3_cr, 7120.0, 1e-9},
      {"operating_cash_flow_cr", cf.operating_cash_flow_cr, 393.75, 1e-9},
      {"investing_cash_flow_cr", cf.investing_cash_flow_cr, -150.0, 1e-9},
      {"financing_cash_flow_cr", cf.financing_cash_flow_cr, -187.5, 1e-9},
      {"free_cash_flow_cr", cf.free_cash_flow_cr, 243.75, 1e-9},
  };
  for (const Case& c : cases) EXPECT_NEAR(c.actual, c.expected, c.tolerance) << c.field;
  EXPECT_EQ(inc.period, "2024-03-31");
  EXPECT_EQ(bal.period, "2024-03-31");
  EXPECT_EQ(cf.period, "2024-03-31");
  EXPECT_FALSE(r.cached_signal.has_value());
}

// These rows expect zero interest and PBT of exactly 0.88 times EBITDA. EXPECT_EQ is used, so the
// expansion must produce the same product bit for bit.
TEST(SeedExpansion, DebtFreeSeedsHaveNoInterest) {
  for (std::string_view symbol : {"TCS", "INFY", "BEL", "HAL", "TATAELXSI", "ZOMATO", "ITC"}) {
    const SeedStock& s = seed_row(symbol);
    const IncomeStatement inc = expand_seed_stock(s).income_statements[0];
    EXPECT_EQ(inc.interest_cr, 0.0) << symbol;
    EXPECT_EQ(inc.pbt_cr, s.ebitda_cr * 0.88) << symbol;
  }
}

TEST(SeedExpansion, SharesFromPriceAndNonNumericFallback) {
  // The share count comes from market cap and price, just as in the worked row.
  const StockRecord suzlon = expand_seed_stock(seed_row("SUZLON"));
  EXPECT_NEAR(suzlon.balance_sheets[0].share_capital_cr, 1364.86, 5e-3);
  EXPECT_NEAR(suzlon.income_statements[0].eps, 0.4836, 5e-5);

  // 0 / 0 is not a number: the share count falls back to 1.0 instead of
  // spreading NaN through every derived row.
  SeedStock odd = seed_row("TCS");
  odd.price = 0.0;
  odd.market_cap_cr = 0.0;
  const StockRecord r = expand_seed_stock(odd);
  EXPECT_EQ(r.balance_sheets[0].share_capital_cr, 1.0);
  EXPECT_EQ(r.income_statements[0].eps, odd.pat_cr);
}

// Builds the engine and checks every stored record against its seed row.
TEST(AnalysisEngine, SeedsAllTwentyCompanies) {
  // Each stored record must equal a fresh expansion of its seed row, so expansion has to give the
  // same result every time. The field-by-field checks that follow point to the exact field when
  // the records differ.
  const AnalysisEngine engine;
  const StockDatabase& db = *engine.stocks();
  ASSERT_EQ(db.len(), 20U);

  const auto symbols = db.symbols();
  // Building a set catches duplicate symbols, which len() alone would not reveal.
  EXPECT_EQ(std::set<std::string>(symbols.begin(), symbols.end()).size(), 20U);

  for (const SeedStock& s : kSeedStocks) {
    SCOPED_TRACE(std::string(s.symbol));
    const auto record = db.get(std::string(s.symbol));
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(*record, expand_seed_stock(s));
    EXPECT_EQ(record->symbol, s.symbol);
    EXPECT_EQ(record->exchange, "NSE");
    EXPECT_EQ(record->company_name, s.company_name);
    EXPECT_EQ(record->sector, s.sector);
    EXPECT_EQ(record->price, s.price);
    EXPECT_EQ(record->market_cap_cr, s.market_cap_cr);
    EXPECT_EQ(record->pe_ratio, s.pe_ratio);
    EXPECT_EQ(record->pe_mean, s.pe_mean);
    EXPECT_EQ(record->pe_std_dev, s.pe_std_dev);
    const IncomeStatement& inc = record->income_statements.at(0);
    EXPECT_EQ(inc.revenue_cr, s.revenue_cr);
    EXPECT_EQ(inc.ebitda_cr, s.ebitda_cr);
    EXPECT_EQ(inc.ebitda_margin_pct, s.ebitda_margin_pct);
    EXPECT_EQ(inc.pat_cr, s.pat_cr);
    EXPECT_EQ(record->balance_sheets.at(0).total_debt_cr, s.debt_cr);
  }
  // Spot-check the table itself against the listing.
  EXPECT_EQ(kSeedStocks.front().symbol, "TCS");
  EXPECT_EQ(kSeedStocks.back().symbol, "ITC");
  EXPECT_EQ(seed_row("TRENT").company_name, "Trent Ltd (Westside & Zudio)");
  EXPECT_EQ(seed_row("BHARTIARTL").ebitda_margin_pct, 52.0);
}

// stocks() returns a pointer to a database that can still be changed, even through a const engine.
// This test therefore edits the shared store.
TEST(StockDatabase, LookupIsExactAndInsertReplaces) {
  const AnalysisEngine engine;
  StockDatabase& db = *engine.stocks();
  EXPECT_TRUE(db.get("DIXON").has_value());
  // Keys match exactly: a lower-case symbol, a leading space and the empty key all miss.
  EXPECT_FALSE(db.get("dixon").has_value());
  EXPECT_FALSE(db.get(" DIXON").has_value());
  EXPECT_FALSE(db.get("").has_value());

  // get returns a copy, so changing the copy leaves the stored price at 14850 until insert writes
  // it back.
  StockRecord copy = *db.get("DIXON");
  copy.price = 15000.0;
  EXPECT_EQ(db.get("DIXON")->price, 14850.0);  // callers work on copies

  // Inserting a symbol that already exists replaces its record, so the count stays at 20.
  db.insert(copy);
  EXPECT_EQ(db.len(), 20U);
  EXPECT_EQ(db.get("DIXON")->price, 15000.0);

  // A default record with only its symbol set counts as a new key and raises the count to 21.
  StockRecord fresh;
  fresh.symbol = "NEWCO";
  db.insert(fresh);
  EXPECT_EQ(db.len(), 21U);
  EXPECT_EQ(*db.get("NEWCO"), fresh);
}

// Kinds 0, 1, 2, 4 and 7 must each be present, and 3, 5 and 6 must be absent. The values 74.5,
// 84.05 and 6.82 feed the texts that the macro policy tests expect.
TEST(AnalysisEngine, MacroIndicatorsAndPolicyItems) {
  const AnalysisEngine engine;
  const MacroIndicators& macro = engine.macro_indicators();
  ASSERT_EQ(macro.size(), 5U);
  struct Row {
    int code;
    double value;
    double change;
    MacroTrend trend;
  };
  const Row rows[] = {{0, 74.5, -1.2, MacroTrend::Falling},
                      {1, 84.05, 0.05, MacroTrend::Flat},
                      {2, 6.82, -0.02, MacroTrend::Falling},
                      {4, 9450.0, 0.8, MacroTrend::Rising},
                      {7, 6.5, 0.0, MacroTrend::Flat}};
  // Each indicator is compared with the first entry's timestamp, so all of them must share one
  // as_of value. That value is only bounded from below, not fixed.
  const std::int64_t as_of = macro.begin()->second.as_of;
  EXPECT_GT(as_of, 1'700'000'000);
  for (const Row& row : rows) {
    const auto kind = static_cast<MacroKind>(row.code);
    auto it = macro.find(kind);
    ASSERT_NE(it, macro.end()) << row.code;
    EXPECT_EQ(it->second, (MacroIndicator{row.value, row.change, as_of, kind, row.trend})) << row.code;
  }
  for (int absent : {3, 5, 6}) EXPECT_EQ(macro.count(static_cast<MacroKind>(absent)), 0U);

  // Only some fields of each policy item are checked. The first summary is the text that follows
  // the title in the macro policy test's catalyst string.
  const auto& items = engine.policy_items();
  ASSERT_EQ(items.size(), 3U);
  EXPECT_EQ(items[0].id, "PIB_MEITY_PLI_2024_09");
  EXPECT_EQ(items[0].affected_sectors, (std::vector<std::string>{"EMS", "Semiconductors", "Electronics"}));
  EXPECT_EQ(items[0].impact, PolicyImpact::StrongTailwind);
  EXPECT_EQ(items[0].summary,
            "Cabinet clears ₹22,000 Crore fiscal incentive package offering 25% capital subsidy on plant "
            "& machinery for OSAT and PCB assembly.");
  EXPECT_EQ(items[1].id, "PIB_MNRE_PM_SURYA_2024");
  EXPECT_EQ(items[1].date, "2024-02-15");
  EXPECT_EQ(items[2].id, "GST_COUNCIL_54TH_MEET");
  EXPECT_EQ(items[2].impact, PolicyImpact::Tailwind);
  EXPECT_EQ(items[2].affected_sectors, (std::vector<std::string>{"Pharma", "Auto"}));
  // Each url is checked only by its scheme prefix and a path suffix, so the host part can change.
  const char* paths[] = {"/PressReleasePage.aspx?PRID=2056123", "/PressReleasePage.aspx?PRID=2005432",
                         "/PressReleasePage.aspx?PRID=2053198"};
  for (std::size_t i = 0; i < items.size(); ++i) {
    EXPECT_TRUE(items[i].url.starts_with("https://")) << items[i].url;
    EXPECT_TRUE(items[i].url.ends_with(paths[i])) << items[i].url;
  }
}

}  // namespace
}  // namespace talvorine

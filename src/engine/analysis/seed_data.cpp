/*
 * Holds twenty seed rows and expands one of them into a full stock record. expand_seed_stock
 * derives a share count from market cap over price. It then fills one income row, one balance row
 * and one cash-flow row, all stamped with kSeedPeriod, with every other figure a fixed multiple of
 * EBITDA, debt, PAT or market cap. Each expanded record therefore has exactly one period per
 * statement.
 */
#include "engine/analysis/seed_data.h"

#include <cmath>

namespace talvorine {

// clang-format off
const std::array<SeedStock, 20> kSeedStocks = {{
  // symbol, company, sector, price, mcap, P/E, P/E mean, P/E sd, revenue, EBITDA, margin, PAT, debt
  {"TCS", "Tata Consultancy Services Ltd", "Information Technology", 3920, 1418000, 29.2, 31, 3.2, 240893, 64200, 26.6, 44565, 0},
  {"INFY", "Infosys Ltd", "Information Technology", 1780, 740000, 26.5, 27, 2.8, 153670, 37500, 24.4, 26248, 0},
  {"HDFCBANK", "HDFC Bank Ltd", "Financial Services", 1680, 1280000, 19.5, 21, 2.1, 280000, 85000, 30.3, 60810, 250000},
  {"RELIANCE", "Reliance Industries Ltd", "Energy & Telecom", 2950, 1995000, 28.1, 26.5, 3.5, 901064, 178000, 19.7, 79020, 310000},
  {"LT", "Larsen & Toubro Ltd", "Infrastructure & Defense", 3640, 501000, 36.8, 30, 4, 221113, 25800, 11.6, 13059, 35000},
  {"DIXON", "Dixon Technologies India Ltd", "Electronics EMS & PLI", 14850, 89000, 122, 85, 18, 17690, 780, 4.4, 375, 250},
  {"KAYNES", "Kaynes Technology India Ltd", "Electronics EMS & Defense", 5200, 33000, 110, 75, 15, 1805, 250, 13.8, 140, 180},
  {"BEL", "Bharat Electronics Ltd", "Defense & Aerospace", 295, 215000, 48, 32, 6, 20268, 5100, 25.1, 3985, 0},
  {"HAL", "Hindustan Aeronautics Ltd", "Defense & Aerospace", 4450, 297000, 38.5, 24, 5, 30381, 8900, 29.2, 7595, 0},
  {"TRENT", "Trent Ltd (Westside & Zudio)", "Retail Consumer", 7450, 265000, 160, 110, 25, 12375, 2100, 16.9, 1477, 450},
  {"TATAELXSI", "Tata Elxsi Ltd", "Information Technology", 7250, 45000, 52, 58, 8, 3552, 1050, 29.5, 792, 0},
  {"KPITTECH", "KPIT Technologies Ltd", "Automotive Software", 1680, 46000, 68, 55, 9, 4871, 980, 20.1, 594, 120},
  {"SOLARINDS", "Solar Industries India Ltd", "Defense & Explosives", 10200, 92000, 98, 65, 12, 6023, 1350, 22.4, 875, 650},
  {"TITAN", "Titan Company Ltd", "Consumer Goods & Jewelry", 3480, 309000, 85, 78, 9, 51084, 5200, 10.1, 3496, 8200},
  {"POLYCAB", "Polycab India Ltd", "Cables & Infrastructure", 6850, 102000, 54, 42, 7, 18039, 2480, 13.7, 1803, 150},
  {"SUZLON", "Suzlon Energy Ltd", "Renewable Energy & Wind", 74, 101000, 95, 45, 15, 6529, 1020, 15.6, 660, 120},
  {"ZOMATO", "Zomato Ltd (Blinkit)", "Consumer Tech & Quick Commerce", 265, 235000, 320, 180, 40, 12114, 680, 5.6, 351, 0},
  {"TATAMOTORS", "Tata Motors Ltd", "Automotive & EV", 980, 360000, 11.5, 16, 3, 437928, 62000, 14.1, 31807, 52000},
  {"BHARTIARTL", "Bharti Airtel Ltd", "Telecommunications", 1650, 980000, 88, 60, 10, 149982, 78000, 52, 7467, 195000},
  {"ITC", "ITC Ltd", "FMCG & Hotels", 495, 618000, 29.5, 27, 2.5, 76840, 26500, 34.4, 20422, 0},
}};
// clang-format on

StockRecord expand_seed_stock(const SeedStock& seed) {
  // Short aliases for the seed fields that the formulas below reuse.
  const double p = seed.price;
  const double m = seed.market_cap_cr;
  const double e = seed.ebitda_cr;
  const double t = seed.pat_cr;
  const double d = seed.debt_cr;
  // Share count in crore; fmax turns a non-numeric m / p into 1.0.
  const double s = std::fmax(m / p, 1.0);

  StockRecord r;
  r.symbol = seed.symbol;
  r.exchange = "NSE";
  r.company_name = seed.company_name;
  r.sector = seed.sector;
  r.price = p;
  r.market_cap_cr = m;
  r.pe_ratio = seed.pe_ratio;
  r.pe_mean = seed.pe_mean;
  r.pe_std_dev = seed.pe_std_dev;

  IncomeStatement& inc = r.income_statements.emplace_back();
  inc.period = kSeedPeriod;
  inc.revenue_cr = seed.revenue_cr;
  inc.ebitda_cr = e;
  inc.ebitda_margin_pct = seed.ebitda_margin_pct;
  // Depreciation is a fixed 12 percent of EBITDA, so EBIT is 88 percent of it: EBITDA 1000 gives
  // EBIT 880.
  inc.depreciation_cr = e * 0.12;
  // Interest is 7 percent of debt. Zero debt gives zero interest, which the fundamentals code
  // turns into 99x coverage.
  inc.interest_cr = d * 0.07;
  // PBT is EBIT less interest. It is not reconciled with pat_cr or with the 25 percent tax rate.
  inc.pbt_cr = e * 0.88 - d * 0.07;
  inc.tax_rate_pct = 25.0;
  inc.pat_cr = t;
  // EPS uses the derived share count: market cap 1000 and price 50 give s = 20, so PAT 100 gives
  // EPS 5.
  inc.eps = t / s;

  BalanceSheet& bal = r.balance_sheets.emplace_back();
  bal.period = kSeedPeriod;
  // Share capital reuses the share-count figure, so equity is s plus a quarter of the market cap.
  bal.share_capital_cr = s;
  bal.reserves_cr = m * 0.25;
  bal.total_debt_cr = d;
  // The extra amounts are fixed fractions of market cap.
  bal.extra_amount_1_cr = m * 0.3;
  bal.extra_amount_2_cr = m * 0.1;
  // Current assets are twice current liabilities, so the current ratio works out to 2.0 whenever
  // the market cap is positive.
  bal.current_assets_cr = m * 0.2;
  bal.current_liabilities_cr = m * 0.1;
  bal.extra_amount_3_cr = m * 0.08;

  CashFlowStatement& cf = r.cash_flows.emplace_back();
  cf.period = kSeedPeriod;
  // Operating cash flow is 1.05 times PAT, so cash conversion is 1.05 when PAT is positive. Free
  // cash flow is 0.65 times PAT.
  cf.operating_cash_flow_cr = t * 1.05;
  cf.investing_cash_flow_cr = t * -0.4;
  cf.financing_cash_flow_cr = t * -0.5;
  cf.free_cash_flow_cr = t * 0.65;
  // Each statement vector holds exactly one row.
  return r;
}

}  // namespace talvorine

// The 20 companies every run starts with, and how one seed row becomes a
// full StockRecord with one row per statement.
#pragma once

#include <array>
#include <string_view>

#include "engine/analysis/stock_record.h"

namespace talvorine {

// Price in rupees; market cap, revenue, EBITDA, PAT and debt in rupee crore;
// EBITDA margin in percent.
struct SeedStock {
  std::string_view symbol;
  std::string_view company_name;
  std::string_view sector;
  double price;
  double market_cap_cr;
  double pe_ratio;
  double pe_mean;
  double pe_std_dev;
  double revenue_cr;
  double ebitda_cr;
  double ebitda_margin_pct;
  double pat_cr;
  double debt_cr;
};

extern const std::array<SeedStock, 20> kSeedStocks;

// Period of every seeded statement row.
inline constexpr std::string_view kSeedPeriod = "2024-03-31";

// Expands a seed row into a record on the NSE with one income, balance and
// cash-flow row derived from the headline figures.
StockRecord expand_seed_stock(const SeedStock& seed);

}  // namespace talvorine

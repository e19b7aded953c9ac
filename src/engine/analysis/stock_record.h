// One listed company as the analysis engine stores it: identity, statement
// rows (oldest first, the last row being the latest), price and valuation
// anchors.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace talvorine {

// Amounts are in rupee crore unless a field says otherwise; `period` is a
// "YYYY-MM-DD" date text.
struct IncomeStatement {
  std::string period;
  double revenue_cr = 0.0;
  double ebitda_cr = 0.0;
  double ebitda_margin_pct = 0.0;
  double depreciation_cr = 0.0;
  double interest_cr = 0.0;
  double pbt_cr = 0.0;
  double tax_rate_pct = 0.0;
  double pat_cr = 0.0;
  double eps = 0.0;  // rupees per share

  bool operator==(const IncomeStatement&) const = default;
};

struct BalanceSheet {
  std::string period;
  double share_capital_cr = 0.0;
  double reserves_cr = 0.0;
  double total_debt_cr = 0.0;
  // Stored with the row but not read by any analysis.
  double extra_amount_1_cr = 0.0;
  double extra_amount_2_cr = 0.0;
  double current_assets_cr = 0.0;
  double current_liabilities_cr = 0.0;
  double extra_amount_3_cr = 0.0;

  bool operator==(const BalanceSheet&) const = default;
};

struct CashFlowStatement {
  std::string period;
  double operating_cash_flow_cr = 0.0;
  double investing_cash_flow_cr = 0.0;
  double financing_cash_flow_cr = 0.0;
  double free_cash_flow_cr = 0.0;

  bool operator==(const CashFlowStatement&) const = default;
};

// A precomputed scanner signal. No code path creates one; the outlier scanner
// reads it when present.
struct CachedSignal {
  float signal_score = 0.0F;
  double gate_value = 0.0;

  bool operator==(const CachedSignal&) const = default;
};

struct StockRecord {
  std::optional<CachedSignal> cached_signal;
  std::string symbol;  // also the record's key in the database
  std::string exchange;
  std::string company_name;
  std::string sector;  // free-text label, matched lower-cased against keyword lists
  std::vector<IncomeStatement> income_statements;
  std::vector<BalanceSheet> balance_sheets;
  std::vector<CashFlowStatement> cash_flows;
  double price = 0.0;  // rupees
  double market_cap_cr = 0.0;
  double pe_ratio = 0.0;
  double pe_mean = 0.0;
  double pe_std_dev = 0.0;

  bool operator==(const StockRecord&) const = default;
};

}  // namespace talvorine

// The exchange's end-of-day bhavcopy CSV: parsing rows from memory and
// folding them into the stock database.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/analysis/stock_database.h"

namespace talvorine {

// One accepted row.
struct BhavcopyRecord {
  std::string symbol;
  std::string series;     // "EQ" or "BE"
  std::string timestamp;  // as written, e.g. "31-DEC-2024"
  double open = 0.0;
  double high = 0.0;
  double low = 0.0;
  double close = 0.0;   // finite and >= 0 in every accepted row
  double volume = 0.0;  // TOTTRDQTY
  std::uint64_t total_trades = 0;

  bool operator==(const BhavcopyRecord&) const = default;
};

// The built-in sample: a header and four rows (DIXON, KAYNES, BEL, HAL).
extern const std::string_view kSampleBhavcopyCsv;

// The qualifying rows of `csv`, in line order. Columns are taken by position:
// SYMBOL, SERIES, OPEN, HIGH, LOW, CLOSE, LAST, PREVCLOSE, TOTTRDQTY,
// TOTTRDVAL, TIMESTAMP, TOTALTRADES, then anything (ISIN, the empty field
// after a trailing comma) is ignored. A line is skipped when it is empty, a
// header ("SYMBOL..."), a comment ("#..."), has fewer than 12 fields, a
// series other than EQ or BE, or a CLOSE that is not a finite number >= 0.
// Other numbers that do not parse read as 0. Never fails.
std::vector<BhavcopyRecord> parse_bhavcopy_csv(std::string_view csv);

// Sets the price of every known symbol to its close and adds unknown symbols
// as new records with default fundamentals. Returns the number of records
// applied (all of them).
std::size_t apply_bhavcopy(StockDatabase& stocks, const std::vector<BhavcopyRecord>& records);

}  // namespace talvorine

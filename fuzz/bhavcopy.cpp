// Fuzzes the bhavcopy CSV parser and the database fold on arbitrary bytes.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/ingest/bhavcopy.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view csv(reinterpret_cast<const char*>(data), size);
  const auto records = talvorine::parse_bhavcopy_csv(csv);
  // The parser may drop any row, but every record it keeps must be series EQ or BE, have a finite,
  // non-negative close, and have a symbol with no comma or newline.
  for (const auto& r : records) {
    if (r.series != "EQ" && r.series != "BE") std::abort();
    if (!std::isfinite(r.close) || r.close < 0.0) std::abort();
    if (r.symbol.find(',') != std::string::npos || r.symbol.find('\n') != std::string::npos) std::abort();
  }
  talvorine::StockDatabase db;
  // Every record must count as applied, while the database may end up with fewer rows than records
  // but never more.
  if (talvorine::apply_bhavcopy(db, records) != records.size()) std::abort();
  if (db.len() > records.size()) std::abort();
  return 0;
}

// Test helper: the expanded record of one seeded company.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/analysis/seed_data.h"

namespace talvorine {

inline const SeedStock& seed_row(std::string_view symbol) {
  for (const SeedStock& s : kSeedStocks) {
    if (s.symbol == symbol) return s;
  }
  throw std::invalid_argument("no seeded company " + std::string(symbol));
}

inline StockRecord seeded_record(std::string_view symbol) { return expand_seed_stock(seed_row(symbol)); }

}  // namespace talvorine

// The engine's in-memory stock database: a sharded concurrent map from the
// exact, case-sensitive ticker symbol to its record. Lookups return copies,
// so callers never see later changes.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "engine/analysis/stock_record.h"
#include "platform/sharded_map.h"

namespace talvorine {

inline constexpr std::size_t kStockMapCapacity = 6000;

class StockDatabase {
 public:
  StockDatabase() : map_(kStockMapCapacity) {}

  // A copy of the record stored under exactly `symbol` (no trimming, no case folding).
  std::optional<StockRecord> get(const std::string& symbol) const { return map_.get(symbol); }
  // Stores the record under its symbol, replacing any record already there.
  void insert(StockRecord record) {
    std::string key = record.symbol;
    map_.insert(std::move(key), std::move(record));
  }
  // A snapshot of all symbols, gathered shard by shard.
  std::vector<std::string> symbols() const { return map_.keys(); }
  std::size_t len() const { return map_.size(); }

 private:
  ShardedMap<std::string, StockRecord> map_;
};

}  // namespace talvorine

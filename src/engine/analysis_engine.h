// The analysis state of one run: the seeded stock database, macro indicators
// and government policy items, plus the components the analyses share.
// Built once per run; after construction only the database (its own locks)
// and the alert hub change.
#pragma once

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/cdp_scraper.h"
#include "engine/macro_policy.h"
#include "engine/macro_policy_data.h"
#include "engine/stock_database.h"
#include "models/bge_reranker_adapter.h"

namespace talvorine {

class AnalysisEngine {
 public:
  // Builds and seeds the whole state; see the construction steps in the
  // source. Never fails.
  AnalysisEngine();

  AnalysisEngine(const AnalysisEngine&) = delete;
  AnalysisEngine& operator=(const AnalysisEngine&) = delete;

  const std::vector<PolicyItem>& policy_items() const { return policy_items_; }
  const MacroIndicators& macro_indicators() const { return macro_indicators_; }
  // Shared with the outlier scanner.
  const std::shared_ptr<StockDatabase>& stocks() const { return stocks_; }
  const CdpScraper& scraper() const { return *scraper_; }
  // Present only when the reranker's model file exists and loaded.
  const std::optional<BgeRerankerAdapter>& reranker() const { return reranker_; }

  // Macro and policy impact of the engine's indicators and policy items on a
  // company in `sector`.
  MacroPolicyImpact assess_macro_policy(std::string_view symbol, std::string_view sector) const {
    return talvorine::assess_macro_policy(symbol, sector, policy_items_, macro_indicators_);
  }

 private:
  std::vector<PolicyItem> policy_items_;
  MacroIndicators macro_indicators_;
  std::shared_ptr<StockDatabase> stocks_;
  std::unique_ptr<CdpScraper> scraper_;
  std::optional<BgeRerankerAdapter> reranker_;
  // Components that join the state in later slices:
  //   financial_regexes_  FinancialRegexSet, the commentary patterns (step 2)
  //   http_client_        HTTP client, 15 s timeout and a desktop browser user agent (step 4)
  //   fact_extractor_     FactExtractor, the contract-fact patterns (step 5)
  //   alert_hub_          AlertHub, broadcast of flash alpha cards with history (step 8)
};

}  // namespace talvorine

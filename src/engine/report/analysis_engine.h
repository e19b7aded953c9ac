// The analysis state of one run: the seeded stock database, macro indicators
// and government policy items, plus the components the analyses share.
// Built once per run; after construction only the database (its own locks)
// and the alert hub change.
#pragma once

#include "platform/http_client.h"
#include "platform/log_sink.h"

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/analysis/macro_policy.h"
#include "engine/analysis/macro_policy_data.h"
#include "engine/analysis/stock_database.h"
#include "engine/analysis/technicals.h"
#include "engine/evidence/commentary_evidence.h"
#include "engine/evidence/fact_extractor.h"
#include "engine/report/alert_hub.h"
#include "engine/report/master_report.h"
#include "engine/stream/cdp_scraper.h"

namespace talvorine {

class AnalysisEngine {
 public:
  // Builds and seeds the whole state; see the construction order in the
  // source. Never fails. Attaching the local models writes their progress
  // to `log` as information and a failed load as one warning.
  explicit AnalysisEngine(const LogSink& log = {});

  AnalysisEngine(const AnalysisEngine&) = delete;
  AnalysisEngine& operator=(const AnalysisEngine&) = delete;

  const std::vector<PolicyItem>& policy_items() const { return policy_items_; }
  const MacroIndicators& macro_indicators() const { return macro_indicators_; }
  // Shared with the outlier scanner.
  const std::shared_ptr<StockDatabase>& stocks() const { return stocks_; }

  const FinancialRegexSet& financial_regexes() const { return financial_regexes_; }
  const CdpScraper& scraper() const { return scraper_; }
  // Present only when the reranker's model file exists and loaded.
  const std::optional<Reranker>& reranker() const { return reranker_; }
  const FactExtractor& fact_extractor() const { return fact_extractor_; }
  // Subscribe here before requesting a report to receive its flash alpha card.
  const AlertHub& alert_hub() const { return alert_hub_; }

  // Macro and policy impact of the engine's indicators and policy items on a
  // company in `sector`.
  MacroPolicyImpact assess_macro_policy(std::string_view symbol, std::string_view sector) const {
    return talvorine::assess_macro_policy(symbol, sector, policy_items_, macro_indicators_);
  }

  // The 6-vector report for exactly `symbol` (case-sensitive) over `candles`
  // (oldest first), with optional management commentary. Publishes a flash
  // alpha card on the alert hub before returning when the company is an
  // asymmetric policy beneficiary or an institutional blind spot. Throws
  // talvorine::Error "Stock ticker <symbol> not found in in-memory database".
  // With `source_url`, the page is fetched and analysed as the report's
  // web intelligence (absent when the fetch fails).
  MasterReport generate_master_report(std::string_view symbol, const std::vector<Candle>& candles,
                                      std::optional<std::string_view> commentary = std::nullopt,
                                      std::optional<std::string_view> source_url = std::nullopt) const;

 private:
  std::vector<PolicyItem> policy_items_;
  MacroIndicators macro_indicators_;
  std::shared_ptr<StockDatabase> stocks_;
  FinancialRegexSet financial_regexes_;
  CdpScraper scraper_;
  // Configured like a desktop browser; no operation of the engine sends a
  // request through it (the scraper has its own). libcurl loads on first use.
  HttpClient http_client_;
  FactExtractor fact_extractor_;
  AlertHub alert_hub_;
  // The cross-encoder reranker, present only when its model is attached at
  // construction; while absent, commentary evidence takes the fixed fallback score.
  std::optional<Reranker> reranker_;
};

}  // namespace talvorine

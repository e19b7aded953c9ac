#include "engine/report/analysis_engine.h"

#include <chrono>

#include "engine/analysis/seed_data.h"
#include "models/bge_reranker_adapter.h"
#include "models/model_paths.h"
#include "platform/error.h"
#include "platform/format.h"

namespace talvorine {

namespace {

// The patterns are constants, so a failure is an invariant violation: one
// retry, then a fatal panic.
FinancialRegexSet compile_financial_regexes() {
  try {
    return FinancialRegexSet::create();
  } catch (const Error&) {
  }
  try {
    return FinancialRegexSet::create();
  } catch (const Error& e) {
    panic("Failed to compile financial regexes: " + e.detailed());
  }
}

// The reranker when its model file (or anything else) exists at
// model_root()/bge_reranker/model.onnx; a failed load costs one standard-error line.
std::optional<Reranker> attach_reranker(const LogSink& log) {
  const std::string path = join_path(join_path(model_root(), "bge_reranker"), "model.onnx");
  if (!path_exists(path)) return std::nullopt;
  try {
    BgeRerankerAdapter adapter(path, log);
    log.info("Successfully attached Local BGE Reranker: " + quoted(path));
    return Reranker([adapter = std::move(adapter)](std::string_view query, std::vector<std::string> documents) {
      return adapter.rerank(std::string(query), std::move(documents));
    });
  } catch (const std::exception& e) {  // a failed allocation too: the run goes on without the model
    log.warning("Failed to initialize BGE Reranker ONNX: " + one_line_of(e));
    return std::nullopt;
  }
}

}  // namespace

// Construction runs in a fixed order, each part complete before the next: the
// members in field order (the empty database, the commentary patterns, the web
// scraper with the local language model, the HTTP client, the contract-fact
// extractor and the alert hub), then the macro and policy tables, the reranker,
// and last the seeded companies.
AnalysisEngine::AnalysisEngine(const LogSink& log)
    : stocks_(std::make_shared<StockDatabase>()),
      // One retry, then a fatal panic.
      financial_regexes_(compile_financial_regexes()),
      scraper_(log),
      // Building the client only stores its settings, so it cannot fail.
      http_client_(HttpClientOptions{std::chrono::seconds(15),
                                     "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
                                     "Chrome/122.0.0.0 Safari/537.36"}) {
  // Every macro indicator carries the same reading of the clock.
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  macro_indicators_ = seed_macro_indicators(std::chrono::floor<std::chrono::seconds>(now).count());
  policy_items_ = seed_policy_items();
  // Only when "<model root>/bge_reranker/model.onnx" exists.
  reranker_ = attach_reranker(log);
  for (const SeedStock& seed : kSeedStocks) stocks_->insert(expand_seed_stock(seed));
}

MasterReport AnalysisEngine::generate_master_report(std::string_view symbol, const std::vector<Candle>& candles,
                                                    std::optional<std::string_view> commentary,
                                                    std::optional<std::string_view> source_url) const {
  return build_master_report(*this, symbol, candles, commentary, source_url);
}

}  // namespace talvorine

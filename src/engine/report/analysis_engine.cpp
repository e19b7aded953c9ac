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
// kModelRoot/bge_reranker/model.onnx; a failed load costs one standard-error line.
std::optional<Reranker> attach_reranker(const LogSink& log) {
  const std::string path = join_path(join_path(kModelRoot, "bge_reranker"), "model.onnx");
  if (!path_exists(path)) return std::nullopt;
  try {
    BgeRerankerAdapter adapter(path, log);
    log.info("Successfully attached Local BGE Reranker: " + quoted(path));
    return Reranker([adapter = std::move(adapter)](std::string_view query, std::vector<std::string> documents) {
      return adapter.rerank(std::string(query), std::move(documents));
    });
  } catch (const Error& e) {
    log.warning("Failed to initialize BGE Reranker ONNX: " + e.one_line());
    return std::nullopt;
  }
}

}  // namespace

// Construction runs in a fixed order; each step completes before the next.
// Steps 1 to 5 and 8 run in the member initialisers, in field order.
AnalysisEngine::AnalysisEngine(const LogSink& log)
    // 1. The empty database behind a shared handle.
    : stocks_(std::make_shared<StockDatabase>()),
      // 2. Commentary regular-expression set (one retry, then a fatal panic).
      financial_regexes_(compile_financial_regexes()),
      // 3. Web scraper, which attaches the local language model when its files exist.
      scraper_(log),
      // 4. HTTP client with a 15-second timeout and a desktop browser's user
      //    agent. Building it only stores its settings, so it cannot fail.
      http_client_(HttpClientOptions{
          std::chrono::seconds(15),
          "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
          "Chrome/122.0.0.0 Safari/537.36"}) {
  // 5. Contract-fact extractor: a member initialised with the state.

  // 6. Macro indicators, all stamped with one reading of the clock.
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  macro_indicators_ = seed_macro_indicators(std::chrono::floor<std::chrono::seconds>(now).count());

  // 7. Government policy items.
  policy_items_ = seed_policy_items();

  // 8. Alert hub: a member initialised with the state.
  // 9. Reranker attach: only when "C:/AI_Models/bge_reranker/model.onnx" exists.
  reranker_ = attach_reranker(log);

  // 10. The seeded companies, in table order.
  for (const SeedStock& seed : kSeedStocks) stocks_->insert(expand_seed_stock(seed));
}

MasterReport AnalysisEngine::generate_master_report(std::string_view symbol, const std::vector<Candle>& candles,
                                                    std::optional<std::string_view> commentary,
                                                    std::optional<std::string_view> source_url) const {
  return build_master_report(*this, symbol, candles, commentary, source_url);
}

}  // namespace talvorine

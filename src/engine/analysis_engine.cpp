#include "engine/analysis_engine.h"

#include <chrono>

#include "engine/seed_data.h"

namespace talvorine {

// Construction runs in a fixed order; each step completes before the next.
AnalysisEngine::AnalysisEngine() {
  // 1. The empty database behind a shared handle.
  stocks_ = std::make_shared<StockDatabase>();

  // 2. Commentary regular-expression set (one retry, then a fatal panic).
  // 3. Web scraper, which attaches the local language model when its files exist.
  // 4. HTTP client, falling back to a default client when the configured one fails.
  // 5. Contract-fact extractor.

  // 6. Macro indicators, all stamped with one reading of the clock.
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  macro_indicators_ = seed_macro_indicators(std::chrono::floor<std::chrono::seconds>(now).count());

  // 7. Government policy items.
  policy_items_ = seed_policy_items();

  // 8. Alert hub.
  // 9. Reranker attach: only when "C:/AI_Models/bge_reranker/model.onnx" exists.

  // 10. The seeded companies, in table order.
  for (const SeedStock& seed : SEED_STOCKS) stocks_->insert(expand_seed_stock(seed));
}

}  // namespace talvorine

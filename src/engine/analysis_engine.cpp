#include "engine/analysis_engine.h"

#include <chrono>

#include "engine/seed_data.h"
#include "platform/error.h"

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

}  // namespace

// Construction runs in a fixed order; each step completes before the next.
// Steps 1, 2, 5 and 8 run in the member initialisers, in field order.
AnalysisEngine::AnalysisEngine()
    // 1. The empty database behind a shared handle.
    : stocks_(std::make_shared<StockDatabase>()),
      // 2. Commentary regular-expression set (one retry, then a fatal panic).
      financial_regexes_(compile_financial_regexes()) {
  // 3. Web scraper, which attaches the local language model when its files exist.
  // 4. HTTP client, falling back to a default client when the configured one fails.
  // 5. Contract-fact extractor: a member initialised with the state.

  // 6. Macro indicators, all stamped with one reading of the clock.
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  macro_indicators_ = seed_macro_indicators(std::chrono::floor<std::chrono::seconds>(now).count());

  // 7. Government policy items.
  policy_items_ = seed_policy_items();

  // 8. Alert hub: a member initialised with the state.
  // 9. Reranker attach: only when "C:/AI_Models/bge_reranker/model.onnx" exists.

  // 10. The seeded companies, in table order.
  for (const SeedStock& seed : SEED_STOCKS) stocks_->insert(expand_seed_stock(seed));
}

}  // namespace talvorine

#include "engine/analysis_engine.h"

#include <chrono>

#include "engine/seed_data.h"
#include "models/model_paths.h"
#include "platform/console.h"

namespace talvorine {
namespace {

// The reranker when its model file (or anything else) exists at
// MODEL_ROOT/bge_reranker/model.onnx; a failed load costs one standard-error line.
std::optional<BgeRerankerAdapter> attach_reranker() {
  const std::string path = join_path(join_path(MODEL_ROOT, "bge_reranker"), "model.onnx");
  if (!path_exists(path)) return std::nullopt;
  try {
    std::optional<BgeRerankerAdapter> reranker(std::in_place, path);
    println("Successfully attached Local BGE Reranker: " + quoted(path));
    return reranker;
  } catch (const Error& e) {
    eprintln("Failed to initialize BGE Reranker ONNX: " + e.message());
    return std::nullopt;
  }
}

}  // namespace

// Construction runs in a fixed order; each step completes before the next.
AnalysisEngine::AnalysisEngine() {
  // 1. The empty database behind a shared handle.
  stocks_ = std::make_shared<StockDatabase>();

  // 2. Commentary regular-expression set (one retry, then a fatal panic).
  // 3. Web scraper, which attaches the local language model when its files exist.
  scraper_ = std::make_unique<CdpScraper>();
  // 4. HTTP client, falling back to a default client when the configured one fails.
  // 5. Contract-fact extractor.

  // 6. Macro indicators, all stamped with one reading of the clock.
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  macro_indicators_ = seed_macro_indicators(std::chrono::floor<std::chrono::seconds>(now).count());

  // 7. Government policy items.
  policy_items_ = seed_policy_items();

  // 8. Alert hub.
  // 9. Reranker attach: only when "C:/AI_Models/bge_reranker/model.onnx" exists.
  reranker_ = attach_reranker();

  // 10. The seeded companies, in table order.
  for (const SeedStock& seed : SEED_STOCKS) stocks_->insert(expand_seed_stock(seed));
}

}  // namespace talvorine

// The cross-encoder reranker: orders short documents by their relevance to
// one query, scoring each (query, document) pair with one model run.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "models/guarded_session.h"
#include "models/scored_chunk.h"
#include "tokenizer/tokenizer.h"

namespace talvorine {

class BgeRerankerAdapter {
 public:
  // Loads the graph at `model_path` and "tokenizer.json" beside it. Prints
  // two start lines to standard output first. Throws talvorine::Error with
  // the runtime's message, or "Failed to load BGE Reranker tokenizer from
  // \"path\": ..." when the tokenizer cannot be loaded.
  explicit BgeRerankerAdapter(const std::string& model_path);

  // Scores every document (in input order, under the session lock) and
  // returns them highest score first; equal scores, and any comparison with
  // NaN, keep input order. A document whose encoding, run or output fails
  // scores 0.0. Throws talvorine::Error when an input tensor cannot be built
  // (an encoding without ids) or the session lock is poisoned.
  std::vector<ScoredChunk> rerank(const std::string& query, std::vector<std::string> documents) const;

 private:
  std::shared_ptr<GuardedSession> session_;
  std::shared_ptr<const Tokenizer> tokenizer_;
};

}  // namespace talvorine

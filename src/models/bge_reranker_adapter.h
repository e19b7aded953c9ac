// The cross-encoder reranker: orders short documents by their relevance to
// one query, scoring each (query, document) pair with one model run.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "models/guarded_session.h"
#include "models/scored_chunk.h"
#include "platform/log_sink.h"
#include "tokenizer/tokenizer.h"

namespace talvorine {

class BgeRerankerAdapter {
 public:
  // Loads the graph at `model_path` and "tokenizer.json" beside it, after
  // two progress lines to `log`. Throws talvorine::Error with the runtime's
  // message, or "Failed to load BGE Reranker tokenizer from \"path\"" caused
  // by the tokenizer's error.
  BgeRerankerAdapter(const std::string& model_path, const LogSink& log);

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

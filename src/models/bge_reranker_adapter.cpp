/*
 * Scores query–document pairs with a cross-encoder ONNX model: each pair is tokenized with a
 * separator, run through the locked session, and its logit mapped through a sigmoid; results come
 * back highest first. The constructor loads the session and the tokenizer beside the model file. A
 * pair that fails to tokenize or to produce a logit scores 0; only a lock or tensor-creation
 * failure throws.
 */
#include "models/bge_reranker_adapter.h"

#include <array>
#include <cmath>
#include <optional>
#include <span>

#include "models/model_paths.h"
#include "models/ort_tensor.h"
#include "platform/error.h"
#include "platform/format.h"

namespace talvorine {
namespace {

// The pair's relevance logit, element [0][0] of `logits`; nullopt when the
// run or the output fails.
std::optional<float> pair_logit(ort::Session& session, std::span<const ort::NamedInput> inputs) {
  try {
    std::vector<ort::Owned<OrtValue>> outputs = session.run(inputs);
    const auto idx = session.output_index("logits");
    if (!idx) return std::nullopt;
    const ort::FloatTensorView v = ort::read_floats(outputs[*idx].get());
    // A logits tensor lacking a row or a column yields no score.
    if (v.shape.size() != 2 || v.shape[0] < 1 || v.shape[1] < 1) return std::nullopt;
    return v.data[0];
  } catch (const Error&) {
    return std::nullopt;
  }
}

// Stable order by score, highest first: an entry moves before another only
// when its score is strictly greater, so NaN compares equal to everything.
// Insertion keeps this well defined for NaN, which a general sort is not.
void sort_by_score(std::vector<ScoredChunk>& chunks) {
  for (std::size_t i = 1; i < chunks.size(); ++i) {
    std::size_t j = i;
    while (j > 0 && chunks[i].score > chunks[j - 1].score) --j;
    if (j == i) continue;
    ScoredChunk moving = std::move(chunks[i]);
    for (std::size_t k = i; k > j; --k) chunks[k] = std::move(chunks[k - 1]);
    chunks[j] = std::move(moving);
  }
}

}  // namespace

BgeRerankerAdapter::BgeRerankerAdapter(const std::string& model_path, const LogSink& log) {
  log.info("Initializing BGE Reranker Model...");
  log.info(" - Model Path: " + model_path);
  // Loading the session first means a bad model path fails before the tokenizer is tried.
  ort::Session session = ort::Session::load(model_path);
  const std::string tokenizer_path = sibling_path(model_path, "tokenizer.json");
  try {
    tokenizer_ = std::make_shared<const Tokenizer>(Tokenizer::from_file(tokenizer_path));
  } catch (const Error& e) {
    throw e.context("Failed to load BGE Reranker tokenizer from " + quoted(tokenizer_path));
  }
  session_ = std::make_shared<GuardedSession>(std::move(session));
}

std::vector<ScoredChunk> BgeRerankerAdapter::rerank(const std::string& query,
                                                    std::vector<std::string> documents) const {
  std::vector<ScoredChunk> scored;
  scored.reserve(documents.size());
  std::optional<Error> tensor_error;  // thrown once the lock is released: an error is not a poisoning failure
  {
    // The lock is held for the whole batch, so concurrent rerank calls score one after another.
    auto lock = session_->lock();
    if (!lock) throw Error("Reranker session lock error", {kPoisonedLockText});
    std::vector<std::int64_t> ids;
    std::vector<std::int64_t> mask;
    for (std::string& doc : documents) {
      Encoding enc;
      try {
        enc = tokenizer_->encode(query + "</s></s>" + doc, true);
      } catch (const Error&) {
        // A document that fails to tokenize still appears in the result, with score 0.
        scored.push_back({std::move(doc), 0.0f});
        continue;
      }
      ids.assign(enc.ids.begin(), enc.ids.end());
      mask.assign(enc.attention_mask.begin(), enc.attention_mask.end());
      const std::int64_t n = ids.empty() ? 1 : static_cast<std::int64_t>(ids.size());
      const std::array<std::int64_t, 2> shape{1, n};
      ort::Owned<OrtValue> ids_tensor;
      ort::Owned<OrtValue> mask_tensor;
      try {
        ids_tensor = ort::tensor_over(std::span<std::int64_t>(ids), shape);
        mask_tensor = ort::tensor_over(std::span<std::int64_t>(mask), shape);
      } catch (Error& e) {
        // Stops the batch; documents already scored are discarded when the error is thrown below.
        tensor_error = std::move(e);
        break;
      }
      const std::array<ort::NamedInput, 2> inputs{
          {{"input_ids", ids_tensor.get()}, {"attention_mask", mask_tensor.get()}}};
      const std::optional<float> logit = pair_logit(lock->session(), inputs);
      // Logit 0 gives 0.5 and logit 2 about 0.88; a missing logit scores 0, the same as a
      // tokenizer failure.
      const float score = logit ? 1.0f / (1.0f + std::exp(-*logit)) : 0.0f;
      scored.push_back({std::move(doc), score});
    }
  }
  if (tensor_error) throw std::move(*tensor_error);
  sort_by_score(scored);
  return scored;
}

}  // namespace talvorine

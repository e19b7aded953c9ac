#include "models/generation.h"

#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <span>

#include "models/ort_tensor.h"
#include "models/piece_decoder.h"
#include "platform/error.h"

namespace talvorine {
namespace {

using Clock = std::chrono::steady_clock;

// "past_key_values.{i}.key/value" and "present.{i}.key/value", built once.
struct CacheNames {
  std::array<std::string, 2 * kNumLayers> past;
  std::array<std::string, 2 * kNumLayers> present;
  CacheNames() {
    for (int i = 0; i < kNumLayers; ++i) {
      for (int kv = 0; kv < 2; ++kv) {
        const char* part = kv == 0 ? ".key" : ".value";
        past[2 * i + kv] = "past_key_values." + std::to_string(i) + part;
        present[2 * i + kv] = "present." + std::to_string(i) + part;
      }
    }
  }
};

const CacheNames& cache_names() {
  static const CacheNames names;
  return names;
}

// The inputs of one forward step over buffers this task owns. The cache
// tensors are the previous step's `present` outputs, handed over as they
// are: the graph reads them and produces new ones, so no copy is needed.
struct StepInputs {
  std::vector<float> embeds;
  std::vector<std::int64_t> mask;
  std::vector<std::int64_t> positions;
  std::vector<ort::Owned<OrtValue>> tensors;  // embeds, mask, positions, then the cache
  std::vector<ort::NamedInput> named;

  void bind() {
    static constexpr const char* kFixed[3] = {"inputs_embeds", "attention_mask", "position_ids"};
    named.clear();
    for (std::size_t i = 0; i < tensors.size(); ++i) {
      named.push_back({i < 3 ? kFixed[i] : cache_names().past[i - 3].c_str(), tensors[i].get()});
    }
  }
};

// The id with the strictly greatest score; ties keep the lower id, NaN never
// wins, and kImEndTokenId when nothing beats negative infinity.
std::uint32_t greedy_choice(const float* scores, std::size_t count) {
  std::uint32_t best = kImEndTokenId;
  float max = -std::numeric_limits<float>::infinity();
  for (std::size_t j = 0; j < count; ++j) {
    if (scores[j] > max) {
      best = static_cast<std::uint32_t>(j);
      max = scores[j];
    }
  }
  return best;
}

// Outcome of reading one step's outputs under the session lock.
struct StepResult {
  std::uint32_t best = kImEndTokenId;
  std::optional<std::vector<ort::Owned<OrtValue>>> cache;  // absent when a present output is unusable
};

// Indices of the `present` outputs in the session's output order.
std::optional<std::vector<std::size_t>> present_indices(const ort::Session& s) {
  std::vector<std::size_t> out;
  for (const std::string& name : cache_names().present) {
    auto idx = s.output_index(name);
    if (!idx) return std::nullopt;
    out.push_back(*idx);
  }
  return out;
}

std::optional<std::vector<ort::Owned<OrtValue>>> take_cache(std::vector<ort::Owned<OrtValue>>& outputs,
                                                            const ort::Session& s) {
  const auto indices = present_indices(s);
  if (!indices) return std::nullopt;
  std::vector<ort::Owned<OrtValue>> cache;
  cache.reserve(indices->size());
  for (std::size_t idx : *indices) {
    try {
      if (ort::read_floats(outputs[idx].get()).shape.size() < 4) return std::nullopt;
    } catch (const Error&) {
      return std::nullopt;
    }
    cache.push_back(std::move(outputs[idx]));
  }
  return cache;
}

// Picks the next id from the last position of `logits` [1, positions, vocabulary].
std::uint32_t choose_from_logits(const std::vector<ort::Owned<OrtValue>>& outputs, const ort::Session& s) {
  const auto idx = s.output_index("logits");
  if (!idx) throw Error("the graph has no output named logits");
  const ort::FloatTensorView v = ort::read_floats(outputs[*idx].get());
  if (v.shape.size() != 3 || v.shape[0] < 1 || v.shape[1] < 1 || v.shape[2] < 0) {
    throw Error("logits is not of shape [batch, positions, vocabulary]");
  }
  const std::size_t vocab = static_cast<std::size_t>(v.shape[2]);
  return greedy_choice(v.data + static_cast<std::size_t>(v.shape[1] - 1) * vocab, vocab);
}

// The prefill inputs: the whole prompt, positions 0.. on all three rows, an
// empty cache. Throws talvorine::Error naming what could not be built.
void build_prefill(StepInputs& in, const std::vector<std::int64_t>& ids, const Q4EmbeddingTable& table) {
  const std::int64_t n = static_cast<std::int64_t>(ids.size());
  in.embeds.resize(ids.size() * kHiddenSize);
  for (std::size_t t = 0; t < ids.size(); ++t) {
    table.embed_token_into(static_cast<std::uint64_t>(ids[t]), in.embeds.data() + t * kHiddenSize);
  }
  in.tensors.clear();
  in.tensors.reserve(3 + 2 * kNumLayers);
  try {
    const std::array<std::int64_t, 3> shape{1, n, static_cast<std::int64_t>(kHiddenSize)};
    in.tensors.push_back(ort::tensor_over(std::span<float>(in.embeds), shape));
  } catch (const Error& e) {
    throw e.context("Failed to create embeds tensor");
  }
  try {
    in.mask.assign(ids.size(), 1);
    in.positions.resize(3 * ids.size());
    for (std::size_t r = 0; r < 3; ++r) {
      for (std::size_t t = 0; t < ids.size(); ++t) in.positions[r * ids.size() + t] = static_cast<std::int64_t>(t);
    }
    const std::array<std::int64_t, 2> mask_shape{1, n};
    const std::array<std::int64_t, 3> pos_shape{3, 1, n};
    in.tensors.push_back(ort::tensor_over(std::span<std::int64_t>(in.mask), mask_shape));
    in.tensors.push_back(ort::tensor_over(std::span<std::int64_t>(in.positions), pos_shape));
    const std::array<std::int64_t, 4> empty_cache{1, kNumKvHeads, 0, kHeadDim};
    for (int i = 0; i < 2 * kNumLayers; ++i) in.tensors.push_back(ort::tensor_over(std::span<float>(), empty_cache));
  } catch (const Error& e) {
    throw e.context("Failed to create prefill input tensors");
  }
  in.bind();
}

// The inputs of the step after `token`: its embedding, the mask over all
// `total_len` positions, its position, and the previous step's cache.
// Throws talvorine::Error naming what could not be built.
void build_next(StepInputs& in, std::uint32_t token, std::uint64_t total_len, std::vector<ort::Owned<OrtValue>> cache,
                const Q4EmbeddingTable& table) {
  in.embeds.resize(kHiddenSize);
  table.embed_token_into(token, in.embeds.data());
  in.mask.assign(total_len, 1);
  in.positions.assign(3, static_cast<std::int64_t>(total_len) - 1);
  in.tensors.clear();
  try {
    const std::array<std::int64_t, 3> embeds_shape{1, 1, static_cast<std::int64_t>(kHiddenSize)};
    const std::array<std::int64_t, 2> mask_shape{1, static_cast<std::int64_t>(total_len)};
    const std::array<std::int64_t, 3> pos_shape{3, 1, 1};
    in.tensors.push_back(ort::tensor_over(std::span<float>(in.embeds), embeds_shape));
    in.tensors.push_back(ort::tensor_over(std::span<std::int64_t>(in.mask), mask_shape));
    in.tensors.push_back(ort::tensor_over(std::span<std::int64_t>(in.positions), pos_shape));
  } catch (const Error& e) {
    throw e.context("Failed to create step input tensors");
  }
  for (auto& v : cache) in.tensors.push_back(std::move(v));
  in.bind();
}

// One forward step under the session lock: runs the graph on `inputs`
// (consuming them), picks the next id and takes the cache. Throws
// talvorine::Error, only once the lock is released: a failed step is not a
// poisoning failure.
StepResult run_step(GuardedSession& session, StepInputs& inputs, GenerationTimings* timings) {
  StepResult result;
  std::optional<Error> failure;
  {
    auto lock = session.lock();
    if (!lock) throw Error("Session lock error", {kPoisonedLockText});
    try {
      std::vector<ort::Owned<OrtValue>> outputs;
      const Clock::time_point run_start = Clock::now();
      try {
        outputs = lock->session().run(inputs.named);
      } catch (const Error& e) {
        throw e.context("Qwen forward step error");
      }
      if (timings != nullptr) timings->in_run += Clock::now() - run_start;
      inputs.named.clear();
      inputs.tensors.clear();  // the run has consumed this step's inputs
      try {
        result.best = choose_from_logits(outputs, lock->session());
      } catch (const Error& e) {
        throw e.context("Logits extraction error");
      }
      result.cache = take_cache(outputs, lock->session());
    } catch (Error& e) {
      failure = std::move(e);
    }
  }
  if (failure) throw std::move(*failure);
  return result;
}

}  // namespace

void run_generation(std::vector<std::int64_t> prompt_ids, CancelFlag cancel,
                    std::shared_ptr<const Q4EmbeddingTable> embeddings, std::shared_ptr<GuardedSession> session,
                    std::shared_ptr<const Tokenizer> tokenizer, Sender<std::string> sender, const LogSink& log,
                    std::stop_token stop, GenerationTimings* timings) {
  if (cancel.is_set() || prompt_ids.empty()) return;
  const Clock::time_point started = Clock::now();
  PieceDecoder decoder(*tokenizer);
  bool receiver_gone = false;
  try {
    StepInputs inputs;
    build_prefill(inputs, prompt_ids, *embeddings);
    std::uint64_t total_len = prompt_ids.size();
    for (int step = 0; step < kMaxNewTokens;) {
      ++step;
      if (cancel.is_set()) break;
      StepResult result = run_step(*session, inputs, timings);
      if (timings != nullptr) timings->steps = step;
      if (result.best == kEosTokenId || result.best == kImEndTokenId) break;

      std::string piece = decoder.push(result.best);
      // The last allowed step also releases what is held back, so that the
      // stream never exceeds kMaxNewTokens pieces.
      if (step == kMaxNewTokens) piece += decoder.finish();
      if (!piece.empty() && !sender.send(std::move(piece), stop)) {
        receiver_gone = true;
        break;
      }
      if (!result.cache) break;
      ++total_len;
      build_next(inputs, result.best, total_len, std::move(*result.cache), *embeddings);
    }
  } catch (const Error& e) {
    log.warning(e.one_line());
  }
  if (!receiver_gone) {
    std::string tail = decoder.finish();
    if (!tail.empty()) sender.send(std::move(tail), stop);
  }
  if (timings != nullptr) timings->total += Clock::now() - started;
}

}  // namespace talvorine

// Greedy token generation with a key/value cache, streamed over a channel.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <stop_token>
#include <string>
#include <vector>

#include "models/cancel_flag.h"
#include "models/guarded_session.h"
#include "models/q4_embedding_table.h"
#include "platform/bounded_channel.h"
#include "platform/log_sink.h"
#include "tokenizer/tokenizer.h"

namespace talvorine {

inline constexpr int kMaxNewTokens = 100;
inline constexpr std::uint32_t kEosTokenId = 151643;
inline constexpr std::uint32_t kImEndTokenId = 151645;
inline constexpr int kNumLayers = 28;
inline constexpr std::int64_t kNumKvHeads = 2;
inline constexpr std::int64_t kHeadDim = 128;

// Where a generation spent its time (for measurement).
struct GenerationTimings {
  int steps = 0;
  std::chrono::nanoseconds in_run{0};  // inside the session's Run
  std::chrono::nanoseconds total{0};   // from the prefill to the end
};

// The generation task: runs the decoder graph step by step from the prompt,
// picks each next token greedily and sends the decoded text over `sender`,
// until a stop id, kMaxNewTokens steps, the flag, a failure (one warning
// line to `log`) or a receiver that is gone. `stop` (the runtime's shutdown)
// ends a wait for room in the channel.
void run_generation(std::vector<std::int64_t> prompt_ids, CancelFlag cancel,
                    std::shared_ptr<const Q4EmbeddingTable> embeddings, std::shared_ptr<GuardedSession> session,
                    std::shared_ptr<const Tokenizer> tokenizer, Sender<std::string> sender, const LogSink& log,
                    std::stop_token stop = {}, GenerationTimings* timings = nullptr);

}  // namespace talvorine

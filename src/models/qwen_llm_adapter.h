// The local language model: a decoder graph fed with embeddings from the
// model's own 4-bit table, its tokenizer, and an optional vision graph that
// is loaded but never run.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "models/cancel_flag.h"
#include "models/chat_prompt.h"
#include "models/chat_stream.h"
#include "models/guarded_session.h"
#include "models/q4_embedding_table.h"
#include "platform/log_sink.h"
#include "tokenizer/tokenizer.h"

namespace talvorine {

class QwenLlmAdapter {
 public:
  // Loads the decoder graph, the vision graph (when `vision_model_path` is
  // not empty and exists), the tokenizer (falling back to vocab.json +
  // merges.txt beside it) and the embedding table beside the decoder graph
  // (a zero placeholder when its files are missing). Writes its progress
  // lines to `log`, which also receives the warnings of every generation
  // this adapter starts. Throws talvorine::Error.
  QwenLlmAdapter(const std::string& llm_model_path, const std::string& vision_model_path,
                 const std::string& tokenizer_path, LogSink log);

  // Encodes the ChatML prompt and spawns the generation on the current
  // runtime; the stream yields its pieces. Throws talvorine::Error
  // "Tokenization failed: ..." when the prompt cannot be encoded.
  ChatStream stream_chat(std::vector<ChatMessage> messages, const std::string& system_prompt, CancelFlag cancel) const;

  const std::shared_ptr<GuardedSession>& llm_session() const { return llm_session_; }
  bool has_vision_session() const { return vision_session_ != nullptr; }
  const std::shared_ptr<const Tokenizer>& tokenizer() const { return tokenizer_; }
  const std::shared_ptr<const Q4EmbeddingTable>& embeddings() const { return embeddings_; }

 private:
  std::shared_ptr<GuardedSession> llm_session_;
  std::shared_ptr<GuardedSession> vision_session_;
  std::shared_ptr<const Tokenizer> tokenizer_;
  std::shared_ptr<const Q4EmbeddingTable> embeddings_;
  LogSink log_;
};

}  // namespace talvorine

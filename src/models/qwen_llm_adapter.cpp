/*
 * Builds the adapter from its model files and runs chat generation on a spawned task. The
 * constructor loads the decoder graph first, then the optional vision graph, the tokenizer and the
 * embedding table. It moves the decoder session into its shared slot only at the end. stream_chat
 * encodes the prompt on the caller's thread and hands copies of the shared pointers, the sender
 * and the log to run_generation. This lets the task keep them alive after the call returns.
 */
#include "models/qwen_llm_adapter.h"

#include <utility>

#include "models/generation.h"
#include "models/model_paths.h"
#include "platform/error.h"
#include "platform/runtime.h"

namespace talvorine {
namespace {

std::shared_ptr<GuardedSession> load_vision(const std::string& path, const LogSink& log) {
  log.info(" - Loading Qwen Vision Model: " + path);
  ort::SessionSettings settings;
  settings.intra_op_threads = 4;
  // Options the runtime refuses fail the adapter; only the model load itself is optional.
  const auto options = ort::Session::make_options(settings);
  // A failed load is only logged and yields null, so has_vision_session reports false instead of
  // the constructor failing.
  try {
    return std::make_shared<GuardedSession>(ort::Session::load(path, *options));
  } catch (const Error& e) {
    log.info(" \u2139\uFE0F Vision Core model load warning: " + e.one_line());
    return nullptr;
  }
}

Tokenizer load_tokenizer(const std::string& tokenizer_path) {
  try {
    return Tokenizer::from_file(tokenizer_path);
  } catch (const Error& first) {
    const std::string vocab = sibling_path(tokenizer_path, "vocab.json");
    const std::string merges = sibling_path(tokenizer_path, "merges.txt");
    // If either fallback file is missing, the first error is rethrown with this context. If both
    // exist but fail to load, the BPE error is rethrown instead.
    if (!path_exists(vocab) || !path_exists(merges)) throw first.context("Failed to load tokenizer");
    try {
      return Tokenizer::from_bpe_files(vocab, merges);
    } catch (const Error& e) {
      throw e.context("BPE load failed");
    }
  }
}

Q4EmbeddingTable load_embeddings(const std::string& llm_model_path, const LogSink& log) {
  const std::string packed = sibling_path(llm_model_path, "embed_q4.bin");
  const std::string scales = sibling_path(llm_model_path, "embed_scales.bin");
  // Both files must exist to be loaded. If either is missing, the placeholder is used; otherwise
  // load errors propagate out of the constructor.
  if (!path_exists(packed) || !path_exists(scales)) {
    log.info("Extracting embedding lookup weights for Qwen...");
    return Q4EmbeddingTable::placeholder();
  }
  return Q4EmbeddingTable::load(packed, scales);
}

}  // namespace

QwenLlmAdapter::QwenLlmAdapter(const std::string& llm_model_path, const std::string& vision_model_path,
                               const std::string& tokenizer_path, LogSink log)
    : log_(std::move(log)) {
  log_.info("Initializing Qwen Multimodal LLM (Brain + Vision + OCR Core)...");
  log_.info(" - LLM Brain Model: " + llm_model_path);
  // The decoder graph loads first, so a bad decoder path throws before anything else is loaded.
  ort::Session llm = ort::Session::load(llm_model_path);
  // An empty or missing vision path is skipped without a log line.
  if (!vision_model_path.empty() && path_exists(vision_model_path)) {
    vision_session_ = load_vision(vision_model_path, log_);
  }
  tokenizer_ = std::make_shared<const Tokenizer>(load_tokenizer(tokenizer_path));
  embeddings_ = std::make_shared<const Q4EmbeddingTable>(load_embeddings(llm_model_path, log_));
  llm_session_ = std::make_shared<GuardedSession>(std::move(llm));
}

ChatStream QwenLlmAdapter::stream_chat(std::vector<ChatMessage> messages, const std::string& system_prompt,
                                       CancelFlag cancel) const {
  // The sender blocks once kStreamCapacity pieces are waiting unread.
  auto [sender, receiver] = bounded_channel<std::string>(kStreamCapacity);
  const std::string prompt = build_chat_prompt(messages, system_prompt);
  Encoding encoding;
  try {
    encoding = tokenizer_->encode(prompt, true);
  } catch (const Error& e) {
    // The error is thrown before spawn, so a failed encoding starts no task.
    throw e.context("Tokenization failed");
  }
  std::vector<std::int64_t> ids(encoding.ids.begin(), encoding.ids.end());
  // Everything is captured by value, so the generation keeps the session, tokenizer and table
  // alive even if the adapter is destroyed. The lambda is mutable so those captures can be moved
  // into run_generation, and the stop token lets the runtime stop it.
  spawn([ids = std::move(ids), cancel = std::move(cancel), embeddings = embeddings_, session = llm_session_,
         tokenizer = tokenizer_, sender = std::move(sender), log = log_](std::stop_token st) mutable {
    run_generation(std::move(ids), std::move(cancel), std::move(embeddings), std::move(session), std::move(tokenizer),
                   std::move(sender), log, st);
  });
  return ChatStream(std::move(receiver));
}

}  // namespace talvorine

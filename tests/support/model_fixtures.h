// Test helpers: the generated model fixtures, scratch directories and
// embedding tables that script the fixture decoder.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

#include "platform/system_libraries.h"

namespace talvorine::testing {

// The generated fixtures: "reranker/..." and "qwen/...".
inline std::string model_fixture(const std::string& relative) {
  return std::string(TALVORINE_MODEL_FIXTURES) + "/" + relative;
}

// The folder holding a stand-in ONNX Runtime (libonnxruntime.so.1, onnxruntime.dll) the program cannot use:
// "no_entry" (no OrtGetApiBase) or "old_version" (offers no API version).
inline std::string fake_onnxruntime_dir(const std::string& kind) {
  return std::string(TALVORINE_FAKE_ORT_DIR) + "/" + kind;
}
inline std::string fake_onnxruntime(const std::string& kind) {
  return fake_onnxruntime_dir(kind) + "/" + kOnnxRuntimeLibrary;
}

// A fresh directory removed with everything in it at the end of the scope.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::string file(const std::string& relative) const { return (path_ / relative).string(); }

 private:
  std::filesystem::path path_;
};

void write_file(const std::string& path, const std::string& bytes);
void copy_file(const std::string& from, const std::string& to);
// The first `size` bytes of `from` as `to`: a copy cut short, as an interrupted copy leaves it.
void copy_cut_short(const std::string& from, const std::string& to, std::size_t size);

// Writes "embed_q4.bin" and "embed_scales.bin" into `dir` so that the
// fixture decoder, fed token r, chooses next[r] (rows without an entry are
// zero embeddings: the decoder then ends the turn).
void write_chain_embeddings(const std::string& dir, const std::map<std::uint32_t, std::uint32_t>& next);

// A folder holding the fixture cross-encoder and its tokenizer as the
// reranker's files.
void make_reranker_folder(const std::string& dir);

// A folder holding the fixture decoder, tokenizer and vision graph as the
// language model's files, with the given chain of next tokens.
void make_qwen_folder(const std::string& dir, const std::map<std::uint32_t, std::uint32_t>& next);

}  // namespace talvorine::testing

/*
 * Builds on-disk model folders for tests: a ScratchDir gives a fresh temporary directory that is
 * deleted with its contents when it goes out of scope. The folder builders copy the generated
 * fixture files into a directory through copy_file and write_file, which create missing parent
 * directories first. write_chain_embeddings packs a map from row to token id into the two
 * embedding files that make_qwen_folder places next to the copied decoder.
 */
#include "support/model_fixtures.h"

#include <cstring>
#include <fstream>
#include <random>
#include <stdexcept>
#include <vector>

namespace talvorine::testing {

// The name joins two random_device draws, so scratch directories made one after another do not
// share a path.
ScratchDir::ScratchDir() {
  std::random_device rd;
  path_ = std::filesystem::temp_directory_path() / ("talvorine-models-" + std::to_string(rd()) + std::to_string(rd()));
  std::filesystem::create_directories(path_);
}

ScratchDir::~ScratchDir() {
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

void write_file(const std::string& path, const std::string& bytes) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // The check after the write also catches a file that could not be opened, since writing to a
  // closed stream fails as well.
  if (!out) throw std::runtime_error("cannot write " + path);
}

void copy_file(const std::string& from, const std::string& to) {
  std::filesystem::create_directories(std::filesystem::path(to).parent_path());
  std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
}

void copy_cut_short(const std::string& from, const std::string& to, std::size_t size) {
  std::ifstream in(from, std::ios::binary);
  std::string bytes(size, '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(size));
  // A source shorter than `size` throws instead of leaving a zero-padded copy.
  if (static_cast<std::size_t>(in.gcount()) != size)
    throw std::runtime_error(from + " is shorter than " + std::to_string(size) + " bytes");
  write_file(to, bytes);
}

void write_chain_embeddings(const std::string& dir, const std::map<std::uint32_t, std::uint32_t>& next) {
  // There is one row per index up to the highest key, so rows missing from the map keep the filler
  // bytes; an empty map gives zero rows and two empty files.
  const std::size_t rows = next.empty() ? 0 : next.rbegin()->first + 1;
  std::string packed(rows * 768, static_cast<char>(0x88));
  for (const auto& [row, id] : next) {
    // Each row is 768 bytes, and only its first 3 are overwritten. They take the id's five low hex
    // digits plus a sixth digit of 8, packed two per byte with the low nibble first. For example,
    // id 0x12345 gives the digits 5,4,3,2,1,8 and the bytes 0x45, 0x23, 0x81.
    std::uint32_t digits[6] = {};
    std::uint32_t v = id;
    for (int k = 0; k < 5; ++k, v /= 16) digits[k] = v % 16;
    digits[5] = 8;
    for (int k = 0; k < 3; ++k) {
      packed[row * 768 + k] = static_cast<char>(digits[2 * k] | (digits[2 * k + 1] << 4));
    }
  }
  // Each row gets 48 four-byte floats, and every one of them is 1.0.
  std::string scales(rows * 48 * 4, '\0');
  const float one = 1.0f;
  for (std::size_t i = 0; i < rows * 48; ++i) std::memcpy(&scales[i * 4], &one, 4);
  write_file(dir + "/embed_q4.bin", packed);
  write_file(dir + "/embed_scales.bin", scales);
}

void make_reranker_folder(const std::string& dir) {
  for (const char* f : {"model.onnx", "tokenizer.json"}) {
    copy_file(model_fixture(std::string("reranker/") + f), dir + "/" + f);
  }
}

void make_qwen_folder(const std::string& dir, const std::map<std::uint32_t, std::uint32_t>& next) {
  for (const char* f : {"llmmodel.onnx", "visionmodel.onnx", "tokenizer.json"}) {
    copy_file(model_fixture(std::string("qwen/") + f), dir + "/" + f);
  }
  // vision_encoder.onnx is written as an empty file.
  write_file(dir + "/vision_encoder.onnx", "");
  write_chain_embeddings(dir, next);
}

}  // namespace talvorine::testing

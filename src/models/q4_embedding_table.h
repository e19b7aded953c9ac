// The language model's token-embedding table, quantised to 4 bits.
//
// Row r (one per token id) is 48 blocks of 16 bytes; each byte holds two
// weights, low nibble first, each nibble q standing for (q - 8) x the
// block's scale. Short tables are tolerated: a block without a scale uses
// kDefaultBlockScale, and weights past the end of the packed bytes are 0.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace talvorine {

inline constexpr std::size_t kHiddenSize = 1536;
inline constexpr std::size_t kEmbedRows = 151936;
inline constexpr std::size_t kBlocksPerRow = 48;
inline constexpr std::size_t kBlockWeights = 32;
inline constexpr float kDefaultBlockScale = 0.01f;
inline constexpr std::uint8_t kPlaceholderPackedByte = 0x88;
inline constexpr float kPlaceholderBlockScale = 0.02f;

struct Q4EmbeddingTable {
  std::vector<std::uint8_t> packed;
  std::vector<float> scales;

  // Reads "embed_q4.bin" whole and "embed_scales.bin" as little-endian
  // floats (1 to 3 trailing bytes ignored). Throws talvorine::Error with the
  // file system's message.
  static Q4EmbeddingTable load(const std::string& packed_path, const std::string& scales_path);
  // A full-size table whose every embedding is zeros.
  static Q4EmbeddingTable placeholder();

  // The kHiddenSize values of `token_id`'s row (ids past the table's last
  // row use that row).
  std::vector<float> embed_token(std::uint64_t token_id) const;
  // The same, written to out[0 .. kHiddenSize).
  void embed_token_into(std::uint64_t token_id, float* out) const;
};

}  // namespace talvorine

/*
 * Loads the 4-bit embedding table from two files, or builds a placeholder, and dequantises one row
 * per call. load reads the packed nibbles whole and turns the scale file into floats.
 * embed_token_into maps a token id to its row and walks the row's blocks, writing two weights per
 * byte. It tolerates short tables by falling back to a default scale and filling zeros.
 */
#include "models/q4_embedding_table.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/file_read.h"

namespace talvorine {
namespace {

// 32 weights at two per byte make 16 bytes per block, and 48 blocks of 32 weights give the 1536
// values of a row.
constexpr std::size_t kBlockBytes = kBlockWeights / 2;

std::vector<std::uint8_t> read_whole(const std::string& path) {
  InputFile file(path);
  std::vector<std::uint8_t> bytes;
  // The reserve happens only when the size is known and positive; otherwise the vector grows as
  // chunks arrive.
  if (auto size = file.regular_size(); size && *size > 0) bytes.reserve(*size);
  std::uint8_t chunk[1 << 16];
  while (const std::size_t n = file.read_some(chunk, sizeof chunk)) bytes.insert(bytes.end(), chunk, chunk + n);
  return bytes;
}

}  // namespace

Q4EmbeddingTable Q4EmbeddingTable::load(const std::string& packed_path, const std::string& scales_path) {
  Q4EmbeddingTable t;
  t.packed = read_whole(packed_path);
  const std::vector<std::uint8_t> raw = read_whole(scales_path);
  // Integer division drops a partial float: a 10-byte file gives 2 scales.
  t.scales.resize(raw.size() / 4);
  for (std::size_t i = 0; i < t.scales.size(); ++i) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, raw.data() + i * 4, 4);
    // The file is little-endian, so big-endian hosts swap the bytes before reinterpreting them.
    if constexpr (std::endian::native == std::endian::big) bits = __builtin_bswap32(bits);
    t.scales[i] = std::bit_cast<float>(bits);
  }
  return t;
}

Q4EmbeddingTable Q4EmbeddingTable::placeholder() {
  Q4EmbeddingTable t;
  // Both nibbles of 0x88 are 8, and (8 - 8) x scale is 0, so every weight decodes to zero.
  t.packed.assign(kEmbedRows * kBlocksPerRow * kBlockBytes, kPlaceholderPackedByte);
  t.scales.assign(kEmbedRows * kBlocksPerRow, kPlaceholderBlockScale);
  return t;
}

std::vector<float> Q4EmbeddingTable::embed_token(std::uint64_t token_id) const {
  std::vector<float> out(kHiddenSize);
  embed_token_into(token_id, out.data());
  return out;
}

void Q4EmbeddingTable::embed_token_into(std::uint64_t token_id, float* out) const {
  // Ids past the end clamp to the last row: id 200000 reads row 151935.
  const std::uint64_t row = std::min<std::uint64_t>(token_id, kEmbedRows - 1);
  float* const end = out + kHiddenSize;
  for (std::size_t b = 0; b < kBlocksPerRow; ++b) {
    // Blocks are numbered across the whole table: row 2, block 3 is block 99, whose bytes start at
    // 1584.
    const std::size_t i = static_cast<std::size_t>(row) * kBlocksPerRow + b;
    const float scale = i < scales.size() ? scales[i] : kDefaultBlockScale;
    const std::size_t first = i * kBlockBytes;
    if (first >= packed.size()) break;  // the rest of the row is past the table
    // A block cut off by the end of the packed bytes yields only its bytes that are present.
    const std::size_t count = std::min(kBlockBytes, packed.size() - first);
    const std::uint8_t* bytes = packed.data() + first;
    // For byte 0x3A with scale 0.5, the low nibble 10 gives 1.0 and the high nibble 3 gives -2.5.
    for (std::size_t k = 0; k < count; ++k) {
      *out++ = static_cast<float>(static_cast<int>(bytes[k] & 0x0F) - 8) * scale;
      *out++ = static_cast<float>(static_cast<int>(bytes[k] >> 4) - 8) * scale;
    }
  }
  // This zeroes whatever a break or a short block left unwritten; at most 48 x 32 values are
  // written, so `out` never passes `end`.
  std::fill(out, end, 0.0f);
}

}  // namespace talvorine

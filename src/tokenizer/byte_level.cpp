/*
 * Builds once, in a function-local static, the two-way table between bytes and characters.
 * Printable bytes keep their own code point; every other byte gets 256, 257, and so on, in byte
 * order.
 */
#include "tokenizer/byte_level.h"

#include "tokenizer/unicode.h"

namespace talvorine::tok {

namespace {
struct Tables {
  std::array<std::string, 256> to_char;
  // There are 68 non-printable bytes, so the highest code point used is 323.
  std::array<std::int16_t, 512> to_byte;  // code points below 512 cover the whole table
  Tables() {
    to_byte.fill(-1);
    int n = 0;
    for (int b = 0; b < 256; ++b) {
      // Bytes 0 to 0x20 are the first 33 non-printable ones, so byte 0 maps to 256 and the space
      // 0x20 maps to 288.
      bool printable = (b >= '!' && b <= '~') || (b >= 0xA1 && b <= 0xAC) || (b >= 0xAE && b <= 0xFF);
      char32_t cp = printable ? static_cast<char32_t>(b) : static_cast<char32_t>(256 + n++);
      append_utf8(to_char[b], cp);
      to_byte[cp] = static_cast<std::int16_t>(b);
    }
  }
};
const Tables& tables() {
  static const Tables t;
  return t;
}
}  // namespace

const std::array<std::string, 256>& byte_to_char() { return tables().to_char; }

std::optional<std::uint8_t> char_to_byte(char32_t c) {
  if (c >= 512 || tables().to_byte[c] < 0) return std::nullopt;
  return static_cast<std::uint8_t>(tables().to_byte[c]);
}

std::string bytes_to_chars(std::string_view bytes) {
  const auto& map = tables().to_char;
  std::string out;
  // Code points below 512 take at most two UTF-8 bytes, so twice the input size is enough.
  out.reserve(bytes.size() * 2);
  for (char c : bytes) out += map[static_cast<unsigned char>(c)];
  return out;
}

}  // namespace talvorine::tok

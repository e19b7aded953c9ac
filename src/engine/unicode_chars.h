// Code-point helpers for the engine's own text scanners: UTF-8 decoding and
// the two Unicode classes the scanners need (White_Space and decimal digits).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace talvorine::unicode {

struct Decoded {
  char32_t cp = 0;
  std::size_t len = 1;
};

// Decodes the character at text[i]. A byte that does not start a complete
// UTF-8 sequence decodes as U+FFFD of length 1, so scanning never reads past
// the end of `text`.
inline Decoded decode_at(std::string_view text, std::size_t i) {
  const auto* s = reinterpret_cast<const std::uint8_t*>(text.data()) + i;
  const std::uint8_t c = s[0];
  if (c < 0x80) return {c, 1};
  constexpr Decoded kInvalid{0xFFFD, 1};
  std::size_t len;
  char32_t cp;
  if (c >= 0xC2 && c <= 0xDF) {
    len = 2;
    cp = c & 0x1F;
  } else if (c >= 0xE0 && c <= 0xEF) {
    len = 3;
    cp = c & 0x0F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    len = 4;
    cp = c & 0x07;
  } else {
    return kInvalid;
  }
  if (text.size() - i < len) return kInvalid;
  for (std::size_t k = 1; k < len; ++k) {
    if ((s[k] & 0xC0) != 0x80) return kInvalid;
    cp = (cp << 6) | (s[k] & 0x3F);
  }
  return {cp, len};
}

// The Unicode White_Space property.
constexpr bool is_white_space(char32_t c) {
  if (c <= 0x20) return c == 0x20 || (c >= 0x09 && c <= 0x0D);
  if (c < 0x85) return false;
  return c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 ||
         c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// General category Nd (decimal digits of every script).
bool is_decimal_digit(char32_t c);

}  // namespace talvorine::unicode

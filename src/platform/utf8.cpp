/*
 * UTF-8 encoding, decoding, validation and lossy repair; is_valid_utf8 builds on decode_utf8_at,
 * while from_utf8_lossy checks byte ranges itself to find each maximal invalid subpart.
 */
#include <cstdint>

#include "platform/text.h"

namespace talvorine {

void append_utf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    // U+00E9: 0xC0 | 3 = C3, then 0x80 | 0x29 = A9.
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

Utf8Char decode_utf8_at(std::string_view text, std::size_t i) {
  // i must be below text.size(): the lead byte is read before any length check.
  const auto* p = reinterpret_cast<const std::uint8_t*>(text.data()) + i;
  const std::uint8_t c = *p;
  if (c < 0x80) return {c, 1, true};
  constexpr Utf8Char kInvalid{0xFFFD, 1, false};
  std::size_t len;
  std::uint32_t cp;
  // C0 and C1 are left out, so a two-byte form can never be overlong.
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
  // A sequence cut off by the end of text is refused before any trail byte is read.
  if (text.size() - i < len) return kInvalid;
  for (std::size_t k = 1; k < len; ++k) {
    if ((p[k] & 0xC0) != 0x80) return kInvalid;
    // E2 82 AC accumulates 0x2, then 0x82, then 0x20AC.
    cp = (cp << 6) | (p[k] & 0x3F);
  }
  // Rejects overlong three- and four-byte forms, values past U+10FFFF and encoded surrogates.
  if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF)) {
    return kInvalid;
  }
  return {static_cast<char32_t>(cp), len, true};
}

bool is_valid_utf8(std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    // ASCII bytes skip the decoder.
    if (static_cast<std::uint8_t>(bytes[i]) < 0x80) {
      ++i;
      continue;
    }
    const Utf8Char c = decode_utf8_at(bytes, i);
    if (!c.valid) return false;
    i += c.len;
  }
  return true;
}

std::string from_utf8_lossy(std::string_view bytes) {
  static constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
  std::string out;
  out.reserve(bytes.size());
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  std::size_t n = bytes.size();
  std::size_t i = 0;
  while (i < n) {
    unsigned char c = p[i];
    if (c < 0x80) {
      out += static_cast<char>(c);
      ++i;
      continue;
    }
    // Determine the valid range of the second byte per the lead byte, then
    // consume as many bytes as still form a valid prefix (maximal subpart).
    std::size_t need;
    // After E0 the second byte must be A0..BF (no overlong), after ED 80..9F (no surrogate), after
    // F0 90..BF and after F4 80..8F (nothing past U+10FFFF).
    unsigned char lo = 0x80, hi = 0xBF;
    if (c >= 0xC2 && c <= 0xDF)
      need = 1;
    else if (c == 0xE0) {
      need = 2;
      lo = 0xA0;
    } else if (c >= 0xE1 && c <= 0xEC)
      need = 2;
    else if (c == 0xED) {
      need = 2;
      hi = 0x9F;
    } else if (c >= 0xEE && c <= 0xEF)
      need = 2;
    else if (c == 0xF0) {
      need = 3;
      lo = 0x90;
    } else if (c >= 0xF1 && c <= 0xF3)
      need = 3;
    else if (c == 0xF4) {
      need = 3;
      hi = 0x8F;
    } else {
      out += kReplacement;
      ++i;
      continue;
    }
    std::size_t k = 1;
    bool ok = true;
    for (; k <= need; ++k) {
      // Running out of bytes ends the valid prefix just as a bad byte does.
      if (i + k >= n) {
        ok = false;
        break;
      }
      unsigned char b = p[i + k];
      unsigned char l = k == 1 ? lo : 0x80, h = k == 1 ? hi : 0xBF;
      if (b < l || b > h) {
        ok = false;
        break;
      }
    }
    if (ok) {
      out.append(bytes.substr(i, need + 1));
      i += need + 1;
    } else {
      out += kReplacement;
      // k counts the lead plus the valid trail bytes seen, so E0 A0 41 yields one U+FFFD for E0 A0
      // and then keeps "A".
      i += k;
    }
  }
  return out;
}

}  // namespace talvorine

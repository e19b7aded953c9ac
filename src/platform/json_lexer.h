// The tokens of JSON text (RFC 8259) that need more than one look: strings
// and numbers. The JSON readers share them and build their values their own
// way. Each function starts at the token's first character; on success it
// leaves `p` past the token, on a fault at the byte where the fault lies.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace talvorine::json {

enum class LexError : std::uint8_t {
  None,
  UnterminatedString,
  ControlCharacter,
  InvalidUtf8,
  InvalidEscape,
  TruncatedUnicodeEscape,
  InvalidUnicodeEscape,
  LoneSurrogate,
  InvalidNumber,
};

// How a reader names the fault ("lone surrogate").
std::string_view message(LexError error);

// The string whose opening quote is at `p`. Its raw bytes must be UTF-8 and
// no control characters; a \u surrogate must come as a pair. `out` is a view
// of the input when the string holds no escape, else of `scratch`, which then
// holds the decoded string.
// Inline for the common plain string (ASCII and two-byte characters), the
// rest out of line.
LexError lex_string_rest(const char*& p, const char* end, const char* run, std::string& scratch, std::string_view& out);
inline LexError lex_string(const char*& p, const char* end, std::string& scratch, std::string_view& out) {
  const char* const run = p + 1;
  const char* q = run;
  while (q < end) {
    const auto c = static_cast<unsigned char>(*q);
    if (c >= 0x20 && c < 0x80 && c != '"' && c != '\\') {
      ++q;
    } else if (c >= 0xC2 && c <= 0xDF && end - q >= 2 && (static_cast<unsigned char>(q[1]) & 0xC0) == 0x80) {
      q += 2;
    } else {
      break;
    }
  }
  p = q;
  if (q < end && *q == '"') {
    out = std::string_view(run, static_cast<std::size_t>(q - run));
    ++p;
    return LexError::None;
  }
  return lex_string_rest(p, end, run, scratch, out);
}

// The number at `p`; `integral` when it has neither fraction nor exponent.
// Inline: the tokenizer reads one per vocabulary entry.
inline LexError lex_number(const char*& p, const char* end, bool& integral) {
  auto digit = [&] { return p < end && *p >= '0' && *p <= '9'; };
  if (p < end && *p == '-') ++p;
  if (!digit()) return LexError::InvalidNumber;
  if (*p == '0') {
    ++p;
  } else {
    while (digit()) ++p;
  }
  integral = true;
  if (p < end && *p == '.') {
    integral = false;
    ++p;
    if (!digit()) return LexError::InvalidNumber;
    while (digit()) ++p;
  }
  if (p < end && (*p == 'e' || *p == 'E')) {
    integral = false;
    ++p;
    if (p < end && (*p == '+' || *p == '-')) ++p;
    if (!digit()) return LexError::InvalidNumber;
    while (digit()) ++p;
  }
  return LexError::None;
}

}  // namespace talvorine::json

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
LexError lex_string(const char*& p, const char* end, std::string& scratch, std::string_view& out);

// The number at `p`; `integral` when it has neither fraction nor exponent.
LexError lex_number(const char*& p, const char* end, bool& integral);

}  // namespace talvorine::json

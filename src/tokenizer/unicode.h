// Unicode helpers shared by the tokenizer components: code point iteration,
// character classes with the meanings the tokenizer definitions assume, ICU
// normalisation forms, and lossy UTF-8 repair.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace talvorine::tok {

// Decodes the code point at text[i] (text must be valid UTF-8) and advances i.
char32_t next_code_point(std::string_view text, std::size_t& i);
// Length in bytes of the UTF-8 sequence starting with `lead`.
inline std::size_t utf8_length(unsigned char lead) {
  return lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
}
void append_utf8(std::string& out, char32_t cp);

bool is_whitespace(char32_t c);   // White_Space
bool is_numeric(char32_t c);      // general categories Nd, Nl, No
bool is_alphanumeric(char32_t c); // Alphabetic or numeric
bool is_word_char(char32_t c);    // regex \w: Alphabetic, marks, Nd, Pc, Join_Control
bool is_control(char32_t c);      // general category Cc
bool is_punctuation(char32_t c);  // ASCII punctuation or any P* category
bool is_nonspacing_mark(char32_t c);  // Mn
bool is_chinese_char(char32_t c); // CJK ideograph blocks

// Per-character full lower-casing without context rules ("Σ" always gives "σ").
std::string lowercase(std::string_view text);

enum class NormForm { NFC, NFD, NFKC, NFKD };
std::string normalize_form(std::string_view text, NormForm form);

// Replaces every maximal invalid subsequence by U+FFFD.
std::string from_utf8_lossy(std::string_view bytes);

}  // namespace talvorine::tok

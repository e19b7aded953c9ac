// Unicode helpers shared by the tokenizer components: code point iteration,
// character classes with the meanings the tokenizer definitions assume, ICU
// normalisation forms.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/text.h"

namespace talvorine::tok {

// Decodes the code point at text[i] (text must be valid UTF-8) and advances i.
char32_t next_code_point(std::string_view text, std::size_t& i);
// Length in bytes of the UTF-8 sequence starting with `lead`.
inline std::size_t utf8_length(unsigned char lead) { return lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4; }

// Character classes as the reference implementation (Hugging Face tokenizers)
// draws them (tables in unicode_tables.cpp, generated from it). Its white
// space is the Unicode White_Space property of platform/unicode.h.
bool is_whitespace(char32_t c);  // WhitespaceSplit, Whitespace, BertPreTokenizer, Strip
bool is_numeric(char32_t c);     // Digits
// \w as the reference's own pre-tokenizer regexes draw it (UTS #18):
// letters, marks, decimal digits, connector punctuation and Join_Control
// (the Split patterns' \w lacks Join_Control). Words of Whitespace,
// single_word added tokens.
bool is_regex_word_char(char32_t c);
bool is_punctuation(char32_t c);      // BertPreTokenizer and Punctuation
bool is_nonspacing_mark(char32_t c);  // dropped by accent stripping after NFD
bool is_chinese_char(char32_t c);     // spaced out by BertNormalizer
bool is_bert_control(char32_t c);     // removed by BertNormalizer's clean_text
bool is_bert_whitespace(char32_t c);  // turned into ' ' by clean_text

// The body of a bracket expression ("\x{41}-\x{5A}...", no brackets) for a
// regex class: a general category or its long name ("L", "Lu", "Letter"),
// a property or script the tables hold ("Alpha", "Han"), a POSIX bracket
// ("[:alpha:]"), or "\s", "\w", "\d"; `negate` gives the complement. A class written inside
// a bracket expression may take other code points than one standing alone
// (`in_brackets`). Empty when unknown.
std::string class_ranges(std::string_view name, bool negate, bool in_brackets);

// The reference's per-character full lower-casing, without context rules
// ("Σ" always gives "σ").
std::string lowercase(std::string_view text);

// ICU's normalisation, with the code points where the reference's tables
// differ normalised as the reference does.
enum class NormForm { NFC, NFD, NFKC, NFKD };
std::string normalize_form(std::string_view text, NormForm form);

}  // namespace talvorine::tok

/*
 * Reads JSON one step at a time from a slice of text. value() reports the kind of the next value
 * without consuming it, and the caller then calls the matching method to consume it: enter_object,
 * member and next_member for objects, enter_array and next_element for arrays, or string, number,
 * boolean or null. depth_ counts open containers; it rises in the enter methods, falls when the
 * closing bracket is consumed, and value() refuses to go past kMaxDepth. offset_ is where the
 * slice starts in the whole document, so error byte positions refer to the full text. skip walks a
 * value without keeping anything, and skip_value also returns the value's text and entry count.
 */
#include "tokenizer/json_reader.h"

#include <charconv>
#include <cstring>

#include "platform/error.h"
#include "platform/format.h"
#include "platform/json_lexer.h"

namespace talvorine::tok {

void json_kind_error(std::string_view what, std::string_view expected) {
  throw Error(fmt("{}: expected {}", what, expected));
}

std::uint32_t JsonNumber::as_u32(std::string_view what) const {
  // Negative integers are refused even when the magnitude is zero, so "-0" fails here.
  if (!integral || negative || magnitude > UINT32_MAX) json_kind_error(what, "an unsigned 32-bit integer");
  return static_cast<std::uint32_t>(magnitude);
}

std::size_t JsonNumber::as_size(std::string_view what) const {
  if (!integral || negative || magnitude > SIZE_MAX) json_kind_error(what, "a non-negative integer");
  return static_cast<std::size_t>(magnitude);
}

JsonReader::JsonReader(std::string_view text, std::size_t offset)
    : p_(text.data()), begin_(p_), end_(p_ + text.size()), offset_(offset) {}

void JsonReader::fail(std::string_view what) const {
  throw Error(fmt("invalid JSON at byte {}: {}", offset_ + static_cast<std::size_t>(p_ - begin_), what));
}

void JsonReader::skip_ws() {
  while (p_ < end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
}

void JsonReader::expect_word(const char* word, std::size_t len) {
  if (static_cast<std::size_t>(end_ - p_) < len || std::memcmp(p_, word, len) != 0) fail("unexpected token");
  p_ += len;
}

JsonKind JsonReader::value() {
  // Checked before reading, so the limit applies to containers already entered.
  if (depth_ > kMaxDepth) fail("nesting too deep");
  skip_ws();
  if (p_ == end_) fail("unexpected end of input");
  switch (*p_) {
    case '{':
      return JsonKind::Object;
    case '[':
      return JsonKind::Array;
    case '"':
      return JsonKind::String;
    case 't':
    case 'f':
      return JsonKind::Bool;
    case 'n':
      return JsonKind::Null;
    // Any other character is classified as a number, and number() reports it if it does not lex as
    // one.
    default:
      return JsonKind::Number;
  }
}

bool JsonReader::boolean() {
  // value() has already seen 't' or 'f', so p_ points at a character here.
  if (*p_ == 't') {
    expect_word("true", 4);
    return true;
  }
  expect_word("false", 5);
  return false;
}

void JsonReader::null() { expect_word("null", 4); }

bool JsonReader::enter_object() {
  // Consumes the '{' that value() left in place.
  ++p_;
  ++depth_;
  skip_ws();
  if (p_ < end_ && *p_ == '}') {
    ++p_;
    --depth_;
    return false;
  }
  return true;
}

std::string_view JsonReader::member(std::string& scratch) {
  skip_ws();
  if (p_ == end_ || *p_ != '"') fail("expected a member name");
  std::string_view key = string(scratch);
  skip_ws();
  if (p_ == end_ || *p_ != ':') fail("expected ':'");
  ++p_;
  return key;
}

bool JsonReader::next_member() {
  skip_ws();
  if (p_ < end_ && *p_ == ',') {
    ++p_;
    return true;
  }
  if (p_ < end_ && *p_ == '}') {
    ++p_;
    --depth_;
    return false;
  }
  // fail throws, so control never leaves this function without consuming ',' or '}'.
  fail("expected ',' or '}'");
}

bool JsonReader::enter_array() {
  ++p_;
  ++depth_;
  skip_ws();
  if (p_ < end_ && *p_ == ']') {
    ++p_;
    --depth_;
    return false;
  }
  return true;
}

bool JsonReader::next_element() {
  skip_ws();
  if (p_ < end_ && *p_ == ',') {
    ++p_;
    return true;
  }
  if (p_ < end_ && *p_ == ']') {
    ++p_;
    --depth_;
    return false;
  }
  fail("expected ',' or ']'");
}

// For containers, returns what the member or element walk returns; for every other kind, returns
// 0.
std::size_t JsonReader::skip(JsonKind kind) {
  std::string scratch;
  switch (kind) {
    case JsonKind::Object:
      return for_each_member([&](std::string_view, JsonKind k) { skip(k); }, scratch);
    case JsonKind::Array:
      return for_each_element([&](std::size_t, JsonKind k) { skip(k); });
    case JsonKind::String:
      string(scratch);
      break;
    case JsonKind::Bool:
      boolean();
      break;
    case JsonKind::Null:
      null();
      break;
    case JsonKind::Number:
    case JsonKind::Raw:
      number();
      break;
  }
  return 0;
}

JsonReader::Span JsonReader::skip_value() {
  JsonKind kind = value();
  // value() has already skipped whitespace, so the span begins at the value's first character.
  const char* start = p_;
  std::size_t entries = skip(kind);
  return Span{std::string_view(start, static_cast<std::size_t>(p_ - start)),
              offset_ + static_cast<std::size_t>(start - begin_), entries};
}

void JsonReader::finish() {
  skip_ws();
  if (p_ != end_) fail("trailing characters after the JSON value");
}

JsonNumber JsonReader::number() {
  const char* s = p_;
  JsonNumber out;
  // lex_number advances p_ past the number and records whether it is an integer.
  if (json::LexError e = json::lex_number(p_, end_, out.integral); e != json::LexError::None) fail(json::message(e));
  const char* stop = p_;
  if (out.integral) {
    out.negative = *s == '-';
    std::uint64_t v = 0;
    bool overflow = false;
    for (const char* q = s + (out.negative ? 1 : 0); q < stop; ++q) {
      unsigned digit = static_cast<unsigned>(*q - '0');
      // Stops before v*10+digit would overflow. With v = 1844674407370955161, the digit 5 still
      // fits and gives UINT64_MAX, while the digit 6 overflows.
      if (v > (UINT64_MAX - digit) / 10) {
        overflow = true;
        break;
      }
      v = v * 10 + digit;
    }
    if (!overflow) {
      out.magnitude = v;
      // The conversion rounds to nearest, as reading the digits as a double does.
      out.value = static_cast<double>(v);
      if (out.negative) out.value = -out.value;
      return out;
    }
    // An integer beyond 64 bits reads as a floating-point number, as in
    // Hugging Face tokenizers: no integer field takes it.
    out.integral = false;
  }
  // Reads the whole lexed text, including any fraction or exponent, as a double.
  std::from_chars(s, stop, out.value);
  return out;
}

std::string_view JsonReader::string(std::string& scratch) {
  std::string_view out;
  if (json::LexError e = json::lex_string(p_, end_, scratch, out); e != json::LexError::None) fail(json::message(e));
  return out;
}

}  // namespace talvorine::tok

#include "tokenizer/json_reader.h"

#include <charconv>
#include <cstring>

#include "platform/error.h"
#include "platform/format.h"
#include "platform/text.h"

namespace talvorine::tok {

void json_kind_error(std::string_view what, std::string_view expected) {
  throw Error(fmt("{}: expected {}", what, expected));
}

std::uint32_t JsonNumber::as_u32(std::string_view what) const {
  if (!integral || negative || magnitude > UINT32_MAX) json_kind_error(what, "an unsigned 32-bit integer");
  return static_cast<std::uint32_t>(magnitude);
}

std::size_t JsonNumber::as_size(std::string_view what) const {
  if (!integral || negative || magnitude > SIZE_MAX) json_kind_error(what, "a non-negative integer");
  return static_cast<std::size_t>(magnitude);
}

JsonReader::JsonReader(std::string_view text, std::size_t offset)
    : p_(reinterpret_cast<const unsigned char*>(text.data())),
      begin_(p_),
      end_(p_ + text.size()),
      offset_(offset) {}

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
  if (depth_ > kMaxDepth) fail("nesting too deep");
  skip_ws();
  if (p_ == end_) fail("unexpected end of input");
  switch (*p_) {
    case '{': return JsonKind::Object;
    case '[': return JsonKind::Array;
    case '"': return JsonKind::String;
    case 't':
    case 'f': return JsonKind::Bool;
    case 'n': return JsonKind::Null;
    default: return JsonKind::Number;
  }
}

bool JsonReader::boolean() {
  if (*p_ == 't') {
    expect_word("true", 4);
    return true;
  }
  expect_word("false", 5);
  return false;
}

void JsonReader::null() { expect_word("null", 4); }

bool JsonReader::enter_object() {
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

std::size_t JsonReader::skip(JsonKind kind) {
  std::string scratch;
  switch (kind) {
    case JsonKind::Object: return for_each_member([&](std::string_view, JsonKind k) { skip(k); }, scratch);
    case JsonKind::Array: return for_each_element([&](std::size_t, JsonKind k) { skip(k); });
    case JsonKind::String: string(scratch); break;
    case JsonKind::Bool: boolean(); break;
    case JsonKind::Null: null(); break;
    case JsonKind::Number:
    case JsonKind::Raw: number(); break;
  }
  return 0;
}

JsonReader::Span JsonReader::skip_value() {
  JsonKind kind = value();
  const unsigned char* start = p_;
  std::size_t entries = skip(kind);
  return Span{std::string_view(reinterpret_cast<const char*>(start), static_cast<std::size_t>(p_ - start)),
              offset_ + static_cast<std::size_t>(start - begin_), entries};
}

void JsonReader::finish() {
  skip_ws();
  if (p_ != end_) fail("trailing characters after the JSON value");
}

JsonNumber JsonReader::number() {
  const unsigned char* start = p_;
  if (p_ < end_ && *p_ == '-') ++p_;
  if (p_ == end_ || *p_ < '0' || *p_ > '9') fail("invalid number");
  if (*p_ == '0') {
    ++p_;
  } else {
    while (p_ < end_ && *p_ >= '0' && *p_ <= '9') ++p_;
  }
  JsonNumber out;
  out.integral = true;
  if (p_ < end_ && *p_ == '.') {
    out.integral = false;
    ++p_;
    if (p_ == end_ || *p_ < '0' || *p_ > '9') fail("invalid number");
    while (p_ < end_ && *p_ >= '0' && *p_ <= '9') ++p_;
  }
  if (p_ < end_ && (*p_ == 'e' || *p_ == 'E')) {
    out.integral = false;
    ++p_;
    if (p_ < end_ && (*p_ == '+' || *p_ == '-')) ++p_;
    if (p_ == end_ || *p_ < '0' || *p_ > '9') fail("invalid number");
    while (p_ < end_ && *p_ >= '0' && *p_ <= '9') ++p_;
  }
  const char* s = reinterpret_cast<const char*>(start);
  const char* e = reinterpret_cast<const char*>(p_);
  if (out.integral) {
    out.negative = *s == '-';
    std::uint64_t v = 0;
    bool overflow = false;
    for (const char* q = s + (out.negative ? 1 : 0); q < e; ++q) {
      unsigned digit = static_cast<unsigned>(*q - '0');
      if (v > (UINT64_MAX - digit) / 10) {
        overflow = true;
        break;
      }
      v = v * 10 + digit;
    }
    out.magnitude = overflow ? UINT64_MAX : v;
    if (!overflow) {
      // The conversion rounds to nearest, as reading the digits as a double does.
      out.value = static_cast<double>(v);
      if (out.negative) out.value = -out.value;
      return out;
    }
  }
  std::from_chars(s, e, out.value);
  return out;
}

unsigned JsonReader::hex4() {
  if (end_ - p_ < 4) fail("truncated \\u escape");
  unsigned v = 0;
  for (int i = 0; i < 4; ++i) {
    unsigned char c = *p_++;
    v <<= 4;
    if (c >= '0' && c <= '9') v |= c - '0';
    else if (c >= 'a' && c <= 'f') v |= c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') v |= c - 'A' + 10;
    else fail("invalid \\u escape");
  }
  return v;
}

void JsonReader::escape(std::string& out) {
  ++p_;  // backslash
  if (p_ == end_) fail("unterminated string");
  switch (*p_++) {
    case '"': out += '"'; break;
    case '\\': out += '\\'; break;
    case '/': out += '/'; break;
    case 'b': out += '\b'; break;
    case 'f': out += '\f'; break;
    case 'n': out += '\n'; break;
    case 'r': out += '\r'; break;
    case 't': out += '\t'; break;
    case 'u': {
      std::uint32_t cp = hex4();
      if (cp >= 0xD800 && cp <= 0xDBFF) {
        if (end_ - p_ < 6 || p_[0] != '\\' || p_[1] != 'u') fail("lone surrogate");
        p_ += 2;
        std::uint32_t lo = hex4();
        if (lo < 0xDC00 || lo > 0xDFFF) fail("lone surrogate");
        cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
      } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
        fail("lone surrogate");
      }
      append_utf8(out, cp);
      break;
    }
    default:
      fail("invalid escape");
  }
}

std::string_view JsonReader::string(std::string& scratch) {
  ++p_;  // opening quote
  const unsigned char* run = p_;
  bool decoded = false;  // the string had an escape: it is built in `scratch`
  for (;;) {
    while (p_ < end_) {
      const unsigned char c = *p_;
      if (c < 0x80) {
        if (c < 0x20 || c == '"' || c == '\\') break;
        ++p_;
      } else if (c >= 0xC2 && c <= 0xDF && end_ - p_ >= 2 && (p_[1] & 0xC0) == 0x80) {
        p_ += 2;  // the common two-byte sequence, checked in place
      } else {
        const Utf8Char ch = decode_utf8_at(
            std::string_view(reinterpret_cast<const char*>(p_), static_cast<std::size_t>(end_ - p_)), 0);
        if (!ch.valid) fail("invalid UTF-8");
        p_ += ch.len;
      }
    }
    if (p_ == end_) fail("unterminated string");
    const std::string_view chunk(reinterpret_cast<const char*>(run), static_cast<std::size_t>(p_ - run));
    if (*p_ == '"') {
      ++p_;
      if (!decoded) return chunk;
      scratch.append(chunk);
      return scratch;
    }
    if (*p_ < 0x20) fail("control character in string");
    if (!decoded) scratch.clear();
    decoded = true;
    scratch.append(chunk);
    escape(scratch);
    run = p_;
  }
}

}  // namespace talvorine::tok

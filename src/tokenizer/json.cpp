#include "tokenizer/json.h"

#include <charconv>
#include <cstring>

#include "platform/error.h"
#include "platform/format.h"

namespace talvorine::tok {

namespace {
constexpr int kMaxDepth = 128;

void append_utf8(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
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

// Length of the valid UTF-8 sequence at p (lead byte >= 0x80), 0 when invalid.
std::size_t utf8_sequence(const unsigned char* p, const unsigned char* end) {
  unsigned char c = *p;
  std::size_t len;
  std::uint32_t cp;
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
    return 0;
  }
  if (static_cast<std::size_t>(end - p) < len) return 0;
  for (std::size_t i = 1; i < len; ++i) {
    if ((p[i] & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (p[i] & 0x3F);
  }
  if ((len == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) ||
      (len == 4 && (cp < 0x10000 || cp > 0x10FFFF))) {
    return 0;
  }
  return len;
}
}  // namespace

class JsonParser {
 public:
  explicit JsonParser(std::string_view text)
      : p_(reinterpret_cast<const unsigned char*>(text.data())),
        begin_(p_),
        end_(p_ + text.size()) {}

  Json document() {
    Json root;
    value(root, 0);
    skip_ws();
    if (p_ != end_) fail("trailing characters after the JSON value");
    return root;
  }

 private:
  [[noreturn]] void fail(std::string_view what) {
    throw Error(fmt("invalid JSON at byte {}: {}", static_cast<std::size_t>(p_ - begin_), what));
  }

  void skip_ws() {
    while (p_ < end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
  }

  void expect_word(const char* word, std::size_t len) {
    if (static_cast<std::size_t>(end_ - p_) < len || std::memcmp(p_, word, len) != 0) fail("unexpected token");
    p_ += len;
  }

  void value(Json& out, int depth) {
    if (depth > kMaxDepth) fail("nesting too deep");
    skip_ws();
    if (p_ == end_) fail("unexpected end of input");
    switch (*p_) {
      case '{': {
        ++p_;
        out.kind_ = Json::Kind::Object;
        skip_ws();
        if (p_ < end_ && *p_ == '}') {
          ++p_;
          return;
        }
        for (;;) {
          skip_ws();
          if (p_ == end_ || *p_ != '"') fail("expected a member name");
          auto& member = out.object_.emplace_back();
          string(member.first);
          skip_ws();
          if (p_ == end_ || *p_ != ':') fail("expected ':'");
          ++p_;
          value(member.second, depth + 1);
          skip_ws();
          if (p_ < end_ && *p_ == ',') {
            ++p_;
            continue;
          }
          if (p_ < end_ && *p_ == '}') {
            ++p_;
            return;
          }
          fail("expected ',' or '}'");
        }
      }
      case '[': {
        ++p_;
        out.kind_ = Json::Kind::Array;
        skip_ws();
        if (p_ < end_ && *p_ == ']') {
          ++p_;
          return;
        }
        for (;;) {
          value(out.array_.emplace_back(), depth + 1);
          skip_ws();
          if (p_ < end_ && *p_ == ',') {
            ++p_;
            continue;
          }
          if (p_ < end_ && *p_ == ']') {
            ++p_;
            return;
          }
          fail("expected ',' or ']'");
        }
      }
      case '"':
        out.kind_ = Json::Kind::String;
        string(out.string_);
        return;
      case 't':
        expect_word("true", 4);
        out.kind_ = Json::Kind::Bool;
        out.bool_ = true;
        return;
      case 'f':
        expect_word("false", 5);
        out.kind_ = Json::Kind::Bool;
        return;
      case 'n':
        expect_word("null", 4);
        return;
      default:
        number(out);
    }
  }

  void number(Json& out) {
    const unsigned char* start = p_;
    if (p_ < end_ && *p_ == '-') ++p_;
    if (p_ == end_ || *p_ < '0' || *p_ > '9') fail("invalid number");
    if (*p_ == '0') {
      ++p_;
    } else {
      while (p_ < end_ && *p_ >= '0' && *p_ <= '9') ++p_;
    }
    bool integral = true;
    if (p_ < end_ && *p_ == '.') {
      integral = false;
      ++p_;
      if (p_ == end_ || *p_ < '0' || *p_ > '9') fail("invalid number");
      while (p_ < end_ && *p_ >= '0' && *p_ <= '9') ++p_;
    }
    if (p_ < end_ && (*p_ == 'e' || *p_ == 'E')) {
      integral = false;
      ++p_;
      if (p_ < end_ && (*p_ == '+' || *p_ == '-')) ++p_;
      if (p_ == end_ || *p_ < '0' || *p_ > '9') fail("invalid number");
      while (p_ < end_ && *p_ >= '0' && *p_ <= '9') ++p_;
    }
    out.kind_ = Json::Kind::Number;
    out.integral_ = integral;
    const char* s = reinterpret_cast<const char*>(start);
    const char* e = reinterpret_cast<const char*>(p_);
    std::from_chars(s, e, out.double_);  // out-of-range values keep 0; integral ones are read below
    if (integral) {
      out.negative_ = *s == '-';
      std::uint64_t v = 0;
      bool overflow = false;
      for (const char* q = s + (out.negative_ ? 1 : 0); q < e; ++q) {
        unsigned digit = static_cast<unsigned>(*q - '0');
        if (v > (UINT64_MAX - digit) / 10) {
          overflow = true;
          break;
        }
        v = v * 10 + digit;
      }
      out.uint_ = overflow ? UINT64_MAX : v;
    }
  }

  unsigned hex4() {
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

  void string(std::string& out) {
    ++p_;  // opening quote
    for (;;) {
      const unsigned char* run = p_;
      while (p_ < end_ && *p_ != '"' && *p_ != '\\' && *p_ >= 0x20 && *p_ < 0x80) ++p_;
      out.append(reinterpret_cast<const char*>(run), static_cast<std::size_t>(p_ - run));
      if (p_ == end_) fail("unterminated string");
      unsigned char c = *p_;
      if (c == '"') {
        ++p_;
        return;
      }
      if (c < 0x20) fail("control character in string");
      if (c >= 0x80) {
        std::size_t len = utf8_sequence(p_, end_);
        if (len == 0) fail("invalid UTF-8");
        out.append(reinterpret_cast<const char*>(p_), len);
        p_ += len;
        continue;
      }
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
  }

  const unsigned char* p_;
  const unsigned char* begin_;
  const unsigned char* end_;
};

Json Json::parse(std::string_view text) { return JsonParser(text).document(); }

const Json* Json::find(std::string_view key) const {
  if (kind_ != Kind::Object) return nullptr;
  for (auto it = object_.rbegin(); it != object_.rend(); ++it) {
    if (it->first == key) return &it->second;
  }
  return nullptr;
}

namespace {
[[noreturn]] void kind_error(std::string_view what, std::string_view expected) {
  throw Error(fmt("{}: expected {}", what, expected));
}
}  // namespace

const std::string& Json::as_string(std::string_view what) const {
  if (kind_ != Kind::String) kind_error(what, "a string");
  return string_;
}
bool Json::as_bool(std::string_view what) const {
  if (kind_ != Kind::Bool) kind_error(what, "a boolean");
  return bool_;
}
double Json::as_double(std::string_view what) const {
  if (kind_ != Kind::Number) kind_error(what, "a number");
  return double_;
}
std::uint32_t Json::as_u32(std::string_view what) const {
  if (kind_ != Kind::Number || !integral_ || negative_ || uint_ > UINT32_MAX) {
    kind_error(what, "an unsigned 32-bit integer");
  }
  return static_cast<std::uint32_t>(uint_);
}
std::size_t Json::as_size(std::string_view what) const {
  if (kind_ != Kind::Number || !integral_ || negative_ || uint_ > SIZE_MAX) {
    kind_error(what, "a non-negative integer");
  }
  return static_cast<std::size_t>(uint_);
}
const std::vector<Json>& Json::as_array(std::string_view what) const {
  if (kind_ != Kind::Array) kind_error(what, "an array");
  return array_;
}
const std::vector<std::pair<std::string, Json>>& Json::as_object(std::string_view what) const {
  if (kind_ != Kind::Object) kind_error(what, "an object");
  return object_;
}

std::string string_or(const Json& obj, std::string_view key, std::string_view fallback) {
  const Json* v = obj.find(key);
  if (v == nullptr || v->is_null()) return std::string(fallback);
  return v->as_string(key);
}

bool bool_or(const Json& obj, std::string_view key, bool fallback) {
  const Json* v = obj.find(key);
  if (v == nullptr || v->is_null()) return fallback;
  return v->as_bool(key);
}

const Json& required(const Json& obj, std::string_view key, std::string_view what) {
  const Json* v = obj.find(key);
  if (v == nullptr) throw Error(fmt("{}: missing field \"{}\"", what, key));
  return *v;
}

}  // namespace talvorine::tok

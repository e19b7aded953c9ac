#include "app/mcp_jsonrpc.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/json_lexer.h"

namespace talvorine {
namespace {

// A strict RFC 8259 reader for one request line, building nlohmann values.
// nlohmann's own parser costs about 2 µs per request (its lexer copies every
// byte into an error-context buffer and looks up the locale on each parse);
// this one does the same job in a fraction of that, and checks what a
// request needs as it goes: member names and repeats, string types, the
// array length, the nesting depth and the float range. Values of members
// with other names are checked but not stored.
class RequestParser {
 public:
  explicit RequestParser(std::string_view text) : p_(text.data()), end_(p_ + text.size()) {}

  std::optional<JsonRpcRequest> request() {
    JsonRpcRequest req;
    Json id, params;
    skip_ws();
    if (p_ == end_) return std::nullopt;
    depth_ = 1;
    if (*p_ == '{') {
      ++p_;
      unsigned seen = 0;
      skip_ws();
      if (!eat('}')) {
        do {
          skip_ws();
          if (!string_member(scratch_)) return std::nullopt;
          skip_ws();
          if (!eat(':')) return std::nullopt;
          skip_ws();
          unsigned bit;
          bool ok;
          if (scratch_ == "jsonrpc") {
            bit = 1, ok = string_member(req.jsonrpc);
          } else if (scratch_ == "id") {
            bit = 2, ok = value(&id);
          } else if (scratch_ == "method") {
            bit = 4, ok = string_member(req.method);
          } else if (scratch_ == "params") {
            bit = 8, ok = value(&params);
          } else {
            bit = 0, ok = value(nullptr);
          }
          if (!ok || (seen & bit)) return std::nullopt;  // a member given twice
          seen |= bit;
          skip_ws();
        } while (eat(','));
        if (!eat('}')) return std::nullopt;
      }
      if ((seen & 5u) != 5u) return std::nullopt;  // jsonrpc and method are required
    } else if (*p_ == '[') {
      ++p_;
      skip_ws();
      if (!string_member(req.jsonrpc) || !next_element() || !value(&id) || !next_element() ||
          !string_member(req.method) || !next_element() || !value(&params)) {
        return std::nullopt;
      }
      skip_ws();
      if (!eat(']')) return std::nullopt;
    } else {
      return std::nullopt;
    }
    skip_ws();
    if (p_ != end_) return std::nullopt;
    if (!id.is_null()) req.id = std::move(id);
    if (!params.is_null()) req.params = std::move(params);
    return req;
  }

 private:
  bool eat(char c) {
    if (p_ != end_ && *p_ == c) {
      ++p_;
      return true;
    }
    return false;
  }
  void skip_ws() {
    while (p_ != end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
  }
  bool next_element() {
    skip_ws();
    if (!eat(',')) return false;
    skip_ws();
    return true;
  }
  bool string_member(std::string& out) { return p_ != end_ && *p_ == '"' && string(out); }

  // A value; stored in *out unless out is null.
  bool value(Json* out) {
    if (p_ == end_) return false;
    switch (*p_) {
      case '{':
        return object(out);
      case '[':
        return array(out);
      case '"': {
        std::string s;
        if (!string(s)) return false;
        if (out) *out = std::move(s);
        return true;
      }
      case 't':
        return literal("true", out, Json(true));
      case 'f':
        return literal("false", out, Json(false));
      case 'n':
        return literal("null", out, Json(nullptr));
      default:
        return number(out);
    }
  }

  bool literal(std::string_view word, Json* out, Json v) {
    if (static_cast<std::size_t>(end_ - p_) < word.size() || std::string_view(p_, word.size()) != word) {
      return false;
    }
    p_ += word.size();
    if (out) *out = std::move(v);
    return true;
  }

  bool object(Json* out) {
    if (++depth_ > kMaxRequestDepth) return false;
    ++p_;
    if (out) *out = Json::object();
    skip_ws();
    if (!eat('}')) {
      std::string key;
      do {
        skip_ws();
        if (!string_member(key)) return false;
        skip_ws();
        if (!eat(':')) return false;
        skip_ws();
        // A repeated key inside a value keeps its last value.
        if (!value(out ? &(*out)[key] : nullptr)) return false;
        skip_ws();
      } while (eat(','));
      if (!eat('}')) return false;
    }
    --depth_;
    return true;
  }

  bool array(Json* out) {
    if (++depth_ > kMaxRequestDepth) return false;
    ++p_;
    if (out) *out = Json::array();
    skip_ws();
    if (!eat(']')) {
      do {
        skip_ws();
        Json element;
        if (!value(out ? &element : nullptr)) return false;
        if (out) out->push_back(std::move(element));
        skip_ws();
      } while (eat(','));
      if (!eat(']')) return false;
    }
    --depth_;
    return true;
  }

  // A string at p_ (which is '"'), decoded into `out`.
  bool string(std::string& out) {
    std::string_view text;
    if (json::lex_string(p_, end_, out, text) != json::LexError::None) return false;
    if (text.data() != out.data()) out.assign(text);
    return true;
  }

  // A number: integers become unsigned (from 0) or signed (below 0) 64-bit
  // values when they fit and floats otherwise, as nlohmann does; a float
  // beyond the 64-bit range is refused.
  bool number(Json* out) {
    const char* start = p_;
    bool integral = false;
    if (json::lex_number(p_, end_, integral) != json::LexError::None) return false;
    const bool negative = *start == '-';
    if (integral) {
      if (negative) {
        std::int64_t v;
        auto r = std::from_chars(start, p_, v);
        if (r.ec == std::errc() && r.ptr == p_) {
          if (out) *out = v;
          return true;
        }
      } else {
        std::uint64_t v;
        auto r = std::from_chars(start, p_, v);
        if (r.ec == std::errc() && r.ptr == p_) {
          if (out) *out = v;
          return true;
        }
      }
    }
    std::string text(start, p_);
    double v = std::strtod(text.c_str(), nullptr);
    if (!std::isfinite(v)) return false;
    if (out) *out = v;
    return true;
  }

  const char* p_;
  const char* end_;
  int depth_ = 0;        // containers open, the request's own included
  std::string scratch_;  // member names of the request
};

}  // namespace

std::optional<JsonRpcRequest> parse_request(std::string_view line) { return RequestParser(line).request(); }

void append_json_string(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  std::size_t run = 0;  // start of the bytes not yet copied
  for (std::size_t i = 0; i < text.size(); ++i) {
    auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    out.append(text.data() + run, i - run);
    run = i + 1;
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\r':
        out += "\\r";
        break;
      default: {
        const char esc[] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 0xF]};
        out.append(esc, sizeof esc);
      }
    }
  }
  out.append(text.data() + run, text.size() - run);
  out += '"';
}

void append_json_float(std::string& out, double v) {
  if (!std::isfinite(v)) {  // not representable in JSON
    out += "null";
    return;
  }
  // The shortest digits that read back to v, laid out with the decimal point
  // where it reads naturally: 8.65, 1.0, 0.0001, 1e-7, 1.5e300.
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
  std::string_view sci(buf, static_cast<std::size_t>(r.ptr - buf));
  if (sci.front() == '-') {
    out += '-';
    sci.remove_prefix(1);
  }
  const std::size_t e_pos = sci.find('e');
  std::string digits;
  for (char c : sci.substr(0, e_pos)) {
    if (c != '.') digits += c;
  }
  int exp10 = 0;
  std::from_chars(sci.data() + e_pos + (sci[e_pos + 1] == '+' ? 2 : 1), sci.data() + sci.size(), exp10);
  const int n = static_cast<int>(digits.size());
  const int point = exp10 + 1;  // digits before the decimal point
  if (n <= point && point <= 16) {
    out += digits;
    out.append(static_cast<std::size_t>(point - n), '0');
    out += ".0";
  } else if (0 < point && point <= 16) {
    out.append(digits, 0, static_cast<std::size_t>(point));
    out += '.';
    out.append(digits, static_cast<std::size_t>(point));
  } else if (-5 < point && point <= 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-point), '0');
    out += digits;
  } else {
    out += digits[0];
    if (n > 1) {
      out += '.';
      out.append(digits, 1);
    }
    out += 'e';
    out += std::to_string(exp10);
  }
}

void append_json(std::string& out, const Json& value) {
  char digits[24];
  switch (value.type()) {
    case Json::value_t::object: {
      out += '{';
      bool first = true;
      for (const auto& [key, member] : value.get_ref<const Json::object_t&>()) {
        if (!first) out += ',';
        first = false;
        append_json_string(out, key);
        out += ':';
        append_json(out, member);
      }
      out += '}';
      return;
    }
    case Json::value_t::array: {
      out += '[';
      bool first = true;
      for (const Json& element : value) {
        if (!first) out += ',';
        first = false;
        append_json(out, element);
      }
      out += ']';
      return;
    }
    case Json::value_t::string:
      append_json_string(out, value.get_ref<const std::string&>());
      return;
    case Json::value_t::number_integer: {
      auto r = std::to_chars(digits, digits + sizeof digits, value.get<std::int64_t>());
      out.append(digits, r.ptr);
      return;
    }
    case Json::value_t::number_unsigned: {
      auto r = std::to_chars(digits, digits + sizeof digits, value.get<std::uint64_t>());
      out.append(digits, r.ptr);
      return;
    }
    case Json::value_t::boolean:
      out += value.get<bool>() ? "true" : "false";
      return;
    case Json::value_t::null:
    case Json::value_t::discarded:
      out += "null";
      return;
    case Json::value_t::number_float:
      append_json_float(out, value.get<double>());
      return;
    case Json::value_t::binary:
      out += value.dump();
      return;
  }
}

void append_response(std::string& out, const JsonRpcResponse& response) {
  out += R"({"jsonrpc":)";
  append_json_string(out, response.jsonrpc);
  out += R"(,"id":)";
  if (response.id) {
    append_json(out, *response.id);
  } else {
    out += "null";
  }
  if (response.result) {
    out += R"(,"result":)";
    append_json(out, *response.result);
  }
  if (response.error) {
    out += R"(,"error":)";
    append_json(out, *response.error);
  }
  out += '}';
}

}  // namespace talvorine

// Fuzzes the MCP server's input path: framing (line reader with a small line
// cap), request parsing and the method dispatch, as the server runs them, and
// the request parser alone on raw bytes that skipped the UTF-8 check.
//
// Two oracles, both nlohmann-json:
//  - the request parser accepts exactly the lines whose nlohmann reading is a
//    request, with the same member values and kinds. It may refuse more only
//    for a repeated request member (nlohmann keeps the last) or nesting beyond
//    kMaxRequestDepth. nlohmann reads a NUL byte as the end of input and skips
//    a leading byte-order mark; JSON text allows neither, so such lines must
//    be refused.
//  - every reply is, byte for byte, what dump() writes for the same values,
//    except that a float may take another form that reads back to the same
//    double with no more significant digits (1e16 where dump() writes 1e+16).
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/mcp_line_reader.h"
#include "app/mcp_tools.h"
#include "platform/error.h"

namespace {

using talvorine::Json;
using talvorine::JsonRpcRequest;
using talvorine::JsonRpcResponse;

[[noreturn]] void fail(const char* what, std::string_view line) {
  std::fprintf(stderr, "mcp oracle: %s\nline: %.*s\n", what, static_cast<int>(line.size()), line.data());
  std::abort();
}

// Same value and same kind all the way down (nlohmann's == takes 1 and 1u,
// or 0.0 and -0.0, as equal).
bool identical(const Json& a, const Json& b) {
  if (a.type() != b.type()) return false;
  switch (a.type()) {
    case Json::value_t::object: {
      const auto& x = a.get_ref<const Json::object_t&>();
      const auto& y = b.get_ref<const Json::object_t&>();
      return x.size() == y.size() && std::equal(x.begin(), x.end(), y.begin(), [](const auto& p, const auto& q) {
               return p.first == q.first && identical(p.second, q.second);
             });
    }
    case Json::value_t::array:
      return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), identical);
    case Json::value_t::number_float:
      return std::bit_cast<std::uint64_t>(a.get<double>()) == std::bit_cast<std::uint64_t>(b.get<double>());
    default:
      return a == b;
  }
}

bool identical(const std::optional<Json>& a, const std::optional<Json>& b) {
  return a.has_value() == b.has_value() && (!a || identical(*a, *b));
}

// nlohmann's reading of a line (discarded when it refuses it), and what lets
// the request parser refuse a line that nlohmann reads.
struct Reference {
  Json value;
  bool repeated_member = false;  // a request member named twice at the top
  int depth = 0;                 // containers nested, the outermost included
};

Reference reference_parse(std::string_view line) {
  Reference ref;
  unsigned seen = 0;
  auto note = [&](int depth, Json::parse_event_t event, Json& parsed) {
    if (event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start) {
      ref.depth = std::max(ref.depth, depth + 1);
    } else if (event == Json::parse_event_t::key && depth == 1) {
      const std::string& name = parsed.get_ref<const std::string&>();
      unsigned bit = name == "jsonrpc" ? 1 : name == "id" ? 2 : name == "method" ? 4 : name == "params" ? 8 : 0;
      if (seen & bit) ref.repeated_member = true;
      seen |= bit;
    }
    return true;
  };
  ref.value = Json::parse(line.begin(), line.end(), note, /*allow_exceptions=*/false);
  return ref;
}

// The request that a parsed value stands for: {"jsonrpc","id","method","params"}
// or [jsonrpc, id, method, params], with a null id or params left absent.
std::optional<JsonRpcRequest> request_of(const Json& v) {
  const Json *jsonrpc, *id = nullptr, *method, *params = nullptr;
  if (v.is_object()) {
    auto member = [&v](const char* name) {
      auto it = v.find(name);
      return it == v.end() ? nullptr : &*it;
    };
    jsonrpc = member("jsonrpc"), id = member("id"), method = member("method"), params = member("params");
  } else if (v.is_array() && v.size() == 4) {
    jsonrpc = &v[0], id = &v[1], method = &v[2], params = &v[3];
  } else {
    return std::nullopt;
  }
  if (!jsonrpc || !jsonrpc->is_string() || !method || !method->is_string()) return std::nullopt;
  JsonRpcRequest req;
  req.jsonrpc = jsonrpc->get<std::string>();
  req.method = method->get<std::string>();
  if (id && !id->is_null()) req.id = *id;
  if (params && !params->is_null()) req.params = *params;
  return req;
}

void check_request(std::string_view line, const std::optional<JsonRpcRequest>& ours) {
  if (line.find('\0') != std::string_view::npos || line.starts_with("\xEF\xBB\xBF")) {
    if (ours) fail("accepted a NUL byte or a byte-order mark", line);
    return;
  }
  const Reference ref = reference_parse(line);
  const std::optional<JsonRpcRequest> want = ref.value.is_discarded() ? std::nullopt : request_of(ref.value);
  const bool may_refuse = ref.repeated_member || ref.depth > talvorine::kMaxRequestDepth;
  if (!ours) {
    if (want && !may_refuse) fail("refused a request that nlohmann reads", line);
    return;
  }
  if (!want) fail("accepted a line that is not a request to nlohmann", line);
  if (may_refuse) fail("accepted a repeated member or nesting beyond the cap", line);
  if (ours->jsonrpc != want->jsonrpc || ours->method != want->method || !identical(ours->id, want->id) ||
      !identical(ours->params, want->params)) {
    fail("read other values than nlohmann", line);
  }
}

// The number token at s[i] (JSON numbers start with '-' or a digit).
std::string_view number_at(std::string_view s, std::size_t i) {
  std::size_t end = i;
  while (end < s.size() && std::string_view("0123456789+-.eE").find(s[end]) != std::string_view::npos) ++end;
  return s.substr(i, end - i);
}

// Significant digits of a number token: 1000.0, 1e+3 and 0.001 have one.
std::size_t significant_digits(std::string_view number) {
  std::string digits;
  for (char c : number.substr(0, number.find_first_of("eE"))) {
    if (c >= '0' && c <= '9') digits += c;
  }
  const std::size_t first = digits.find_first_not_of('0');
  return first == std::string::npos ? 0 : digits.find_last_not_of('0') + 1 - first;
}

std::uint64_t double_bits(std::string_view number) {
  return std::bit_cast<std::uint64_t>(std::strtod(std::string(number).c_str(), nullptr));
}

bool is_float_token(std::string_view number) { return number.find_first_of(".eE") != std::string_view::npos; }

// Whether `ours` is `dumped` with the allowance for float forms.
bool same_text(std::string_view ours, std::string_view dumped) {
  std::size_t i = 0, j = 0;
  bool in_string = false;
  while (i < ours.size() && j < dumped.size()) {
    const char c = ours[i];
    if (!in_string && (c == '-' || (c >= '0' && c <= '9'))) {
      const std::string_view a = number_at(ours, i), b = number_at(dumped, j);
      if (a != b) {
        if (!is_float_token(a) || !is_float_token(b)) return false;
        if (double_bits(a) != double_bits(b) || significant_digits(a) > significant_digits(b)) return false;
      }
      i += a.size(), j += b.size();
      continue;
    }
    if (c != dumped[j]) return false;
    if (in_string && c == '\\') {
      // An escape: the next byte is part of it, never a closing quote.
      if (++i == ours.size() || ++j == dumped.size() || ours[i] != dumped[j]) return false;
    } else if (c == '"') {
      in_string = !in_string;
    }
    ++i, ++j;
  }
  return i == ours.size() && j == dumped.size();
}

void check_reply(std::string_view line, const JsonRpcResponse& response) {
  std::string out;
  talvorine::append_response(out, response);
  std::string want;
  try {
    want =
        R"({"jsonrpc":)" + Json(response.jsonrpc).dump() + R"(,"id":)" + (response.id ? response.id->dump() : "null");
    if (response.result) want += R"(,"result":)" + response.result->dump();
    if (response.error) want += R"(,"error":)" + response.error->dump();
    want += '}';
  } catch (const Json::type_error&) {
    fail("reply holds text that is not UTF-8", line);
  }
  if (!same_text(out, want)) {
    std::fprintf(stderr, "ours:   %s\ndump(): %s\n", out.c_str(), want.c_str());
    fail("reply differs from dump()", line);
  }
  if (Json::parse(out, nullptr, false).is_discarded()) fail("reply is not JSON", line);
}

void answer(std::string_view line) {
  std::optional<JsonRpcRequest> request = talvorine::parse_request(line);
  check_request(line, request);
  if (!request || !request->id) return;
  const Json id = *request->id;
  const JsonRpcResponse response = talvorine::handle_request(std::move(*request));
  if (!response.id || !identical(*response.id, id)) fail("reply does not echo the id", line);
  check_reply(line, response);
}

int memfd_with(const std::uint8_t* data, std::size_t size) {
  int fd = memfd_create("fuzz", MFD_CLOEXEC);
  if (fd < 0) std::abort();
  std::size_t done = 0;
  while (done < size) {
    ssize_t n = write(fd, data + done, size - done);
    if (n <= 0) std::abort();
    done += static_cast<std::size_t>(n);
  }
  lseek(fd, 0, SEEK_SET);
  return fd;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  answer(std::string_view(reinterpret_cast<const char*>(data), size));

  int fd = memfd_with(data, size);
  talvorine::LineReader reader(fd, 64);
  try {
    while (auto line = reader.next()) {
      if (line->size() > 64) std::abort();
      answer(*line);
    }
  } catch (const talvorine::Error&) {
    // Input that is not UTF-8 ends the server; nothing else may throw.
  }
  close(fd);
  return 0;
}

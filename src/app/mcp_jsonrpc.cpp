#include "app/mcp_jsonrpc.h"

#include <cmath>
#include <vector>

namespace talvorine {
namespace {

// Builds a JsonRpcRequest straight from parser events: the request's own
// members are checked as they arrive (names, repeats, string types, array
// length), the values of "id" and "params" are built as JSON values, and the
// values of members with other names are only walked, never stored.
class RequestSax {
 public:
  using string_t = Json::string_t;
  using number_integer_t = Json::number_integer_t;
  using number_unsigned_t = Json::number_unsigned_t;
  using number_float_t = Json::number_float_t;
  using binary_t = Json::binary_t;

  bool null() { return scalar(Json(nullptr)); }
  bool boolean(bool v) { return scalar(Json(v)); }
  bool number_integer(number_integer_t v) { return scalar(Json(v)); }
  bool number_unsigned(number_unsigned_t v) { return scalar(Json(v)); }
  bool number_float(number_float_t v, const string_t&) {
    // A literal beyond the float range is an error, not infinity.
    return std::isfinite(v) && scalar(Json(v));
  }
  bool string(string_t& v) {
    if (depth_ == 1 && skip_ == 0) {
      Slot s = value_slot();
      if (s == Slot::Jsonrpc || s == Slot::Method) {
        (s == Slot::Jsonrpc ? request_.jsonrpc : request_.method) = std::move(v);
        return member_done();
      }
    }
    return scalar(Json(std::move(v)));
  }
  bool binary(binary_t&) { return false; }

  bool start_object(std::size_t) { return open(Json::value_t::object); }
  bool start_array(std::size_t) { return open(Json::value_t::array); }
  bool end_object() { return close(); }
  bool end_array() { return close(); }

  bool key(string_t& k) {
    if (skip_ > 0) return true;
    if (depth_ > 1) {
      // Inside "id" or "params": a repeated key keeps its last value.
      element_ = &(*stack_.back())[std::move(k)];
      return true;
    }
    member_ = slot_named(k);
    if (member_ == Slot::Other) return true;
    unsigned bit = 1u << static_cast<unsigned>(member_);
    if (seen_ & bit) return false;  // a member given twice
    seen_ |= bit;
    return true;
  }

  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) {
    return false;
  }

  std::optional<JsonRpcRequest> take() {
    if (!complete_) return std::nullopt;
    if (id_.is_null()) {
      request_.id.reset();
    } else {
      request_.id = std::move(id_);
    }
    if (!params_.is_null()) request_.params = std::move(params_);
    return std::move(request_);
  }

 private:
  // The order is that of the array form.
  enum class Slot : unsigned { Jsonrpc = 0, Id = 1, Method = 2, Params = 3, Other = 4 };

  static Slot slot_named(std::string_view name) {
    if (name == "jsonrpc") return Slot::Jsonrpc;
    if (name == "id") return Slot::Id;
    if (name == "method") return Slot::Method;
    if (name == "params") return Slot::Params;
    return Slot::Other;
  }

  // The member a value directly inside the request container belongs to.
  Slot value_slot() const {
    if (!root_is_array_) return member_;
    return index_ < 4 ? static_cast<Slot>(index_) : Slot::Other;
  }

  // A value directly inside the request container has ended.
  bool member_done() {
    if (root_is_array_) ++index_;
    return true;
  }

  // Stores a value inside "id" or "params"; returns where it went.
  Json* place(Json&& v) {
    if (stack_.empty()) {
      Json& dst = value_slot() == Slot::Id ? id_ : params_;
      dst = std::move(v);
      return &dst;
    }
    Json& top = *stack_.back();
    if (top.is_array()) {
      top.push_back(std::move(v));
      return &top.back();
    }
    *element_ = std::move(v);
    return element_;
  }

  bool scalar(Json&& v) {
    if (depth_ == 0) return false;  // a lone scalar is not a request
    if (skip_ > 0) return true;
    if (depth_ == 1) {
      switch (value_slot()) {
        case Slot::Jsonrpc:
        case Slot::Method:
          return false;  // must be strings
        case Slot::Id:
        case Slot::Params:
          place(std::move(v));
          break;
        case Slot::Other:
          if (root_is_array_) return false;  // a fifth element
          break;
      }
      return member_done();
    }
    place(std::move(v));
    return true;
  }

  bool open(Json::value_t kind) {
    if (++depth_ > kMaxRequestDepth) return false;
    if (depth_ == 1) {
      root_is_array_ = kind == Json::value_t::array;
      return true;
    }
    if (skip_ > 0) {
      ++skip_;
      return true;
    }
    if (depth_ == 2) {
      switch (value_slot()) {
        case Slot::Jsonrpc:
        case Slot::Method:
          return false;
        case Slot::Other:
          if (root_is_array_) return false;
          skip_ = 1;
          return true;
        case Slot::Id:
        case Slot::Params:
          break;
      }
    }
    stack_.push_back(place(Json(kind)));
    return true;
  }

  bool close() {
    --depth_;
    if (skip_ > 0) {
      if (--skip_ == 0) return member_done();
      return true;
    }
    if (depth_ == 0) {
      bool ok = root_is_array_ ? index_ == 4 : (seen_ & 0b101u) == 0b101u;
      complete_ = ok;
      return ok;
    }
    stack_.pop_back();
    if (stack_.empty()) return member_done();
    return true;
  }

  JsonRpcRequest request_;
  Json id_;
  Json params_;
  int depth_ = 0;           // containers open, the request's own included
  int skip_ = 0;            // containers open inside a member that is not stored
  bool root_is_array_ = false;
  unsigned index_ = 0;      // array form: values seen so far
  Slot member_ = Slot::Other;  // object form: the member whose value comes next
  unsigned seen_ = 0;       // object form: bit per request member seen
  bool complete_ = false;
  std::vector<Json*> stack_;  // open containers inside "id" or "params"
  Json* element_ = nullptr;   // where the next object member's value goes
};

}  // namespace

std::optional<JsonRpcRequest> parse_request(std::string_view line) {
  // The parser would skip a byte-order mark; it is not JSON whitespace.
  if (line.starts_with("\xEF\xBB\xBF")) return std::nullopt;
  RequestSax sax;
  const char* first = line.data();
  if (!Json::sax_parse(first, first + line.size(), &sax, nlohmann::json::input_format_t::json,
                       /*strict=*/true)) {
    return std::nullopt;
  }
  return sax.take();
}

void append_response(std::string& out, const JsonRpcResponse& response) {
  out += R"({"jsonrpc":)";
  out += Json(response.jsonrpc).dump();
  out += R"(,"id":)";
  out += response.id ? response.id->dump() : "null";
  if (response.result) {
    out += R"(,"result":)";
    out += response.result->dump();
  }
  if (response.error) {
    out += R"(,"error":)";
    out += response.error->dump();
  }
  out += '}';
}

}  // namespace talvorine

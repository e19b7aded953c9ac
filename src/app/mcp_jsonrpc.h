// JSON-RPC 2.0 messages of the MCP server: the request and response records,
// parsing one request line and writing one compact response.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace talvorine {

// nlohmann's default object type is a std::map, so every object the
// server writes has its keys in ascending byte order.
using Json = nlohmann::json;

struct JsonRpcRequest {
  std::string jsonrpc;     // any text; not checked
  std::optional<Json> id;  // absent when missing or null
  std::string method;
  std::optional<Json> params;  // absent when missing or null
};

struct JsonRpcResponse {
  std::string jsonrpc = "2.0";
  std::optional<Json> id;
  std::optional<Json> result;  // exactly one of result and error is set
  std::optional<Json> error;
};

// Containers nested deeper than this make a request line unparsable.
inline constexpr int kMaxRequestDepth = 128;

// Parses one line (a trailing line end is JSON whitespace) as a request in
// object form {"jsonrpc","id","method","params"} or as the four-element
// array [jsonrpc, id, method, params]. Empty when the line is not a request:
// malformed JSON, anything but JSON whitespace after the value, a missing or
// repeated member, "jsonrpc" or "method" not a string, a wrong array length,
// a number outside the 64-bit float range, a string that is not UTF-8 or
// nesting beyond kMaxRequestDepth.
std::optional<JsonRpcRequest> parse_request(std::string_view line);

// Compact JSON text as nlohmann's dump() writes it (keys ascending, numbers
// keeping their kind, only '"', '\\' and control characters escaped, other
// text as is), without its per-call set-up: the server's hot path.
void append_json(std::string& out, const Json& value);
void append_json_string(std::string& out, std::string_view text);
// A decimal number in the shortest form that reads back to the same double.
void append_json_float(std::string& out, double v);

// Appends the response as compact JSON (members jsonrpc, id, result, error in
// that order; absent result or error left out; an absent id written as null).
void append_response(std::string& out, const JsonRpcResponse& response);

}  // namespace talvorine

// The MCP methods ("initialize", "tools/list", "tools/call") and the five
// research tools with their fixed sample results.
#pragma once

#include "app/mcp_jsonrpc.h"

namespace talvorine {

inline constexpr std::string_view kMcpProtocolVersion = "2024-11-05";
inline constexpr std::string_view kMcpServerName = "talvorine-financial-mcp";
inline constexpr std::string_view kMcpServerVersion = "1.0.0";

// Answers one request: jsonrpc "2.0", the request's id moved over unchanged,
// and either a result or, for any other method, the method-not-found error
// (code -32601). Never fails; malformed tools/call parameters fall back to
// an empty tool name and the argument "DIXON".
JsonRpcResponse handle_request(JsonRpcRequest request);

}  // namespace talvorine

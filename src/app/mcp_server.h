// The MCP tool server on standard input and output: newline-delimited
// JSON-RPC 2.0, one request per line, one compact response line per
// request that has an id, written and flushed before the next line is read.
#pragma once

#include "app/mcp_tools.h"

namespace talvorine {

// Serves requests from standard input until it ends. Lines that are not
// requests and notifications (no id) get no answer. Throws Error when a read
// or write fails or the input is not UTF-8 ("stream did not contain valid
// UTF-8").
void run_stdio_server();

}  // namespace talvorine

#include "app/mcp_server.h"

#include "app/mcp_line_reader.h"
#include "platform/console.h"
#include "platform/error.h"
#include "platform/std_streams.h"

namespace talvorine {

namespace {

// Responses to lines that were already read are collected and written
// together, up to this many bytes.
constexpr std::size_t kMaxPendingOutput = 64 * 1024;

void write_out(std::string& pending) {
  if (pending.empty()) return;
  int err = try_write_stdout(pending);
  pending.clear();
  if (err) throw Error(os_error_text(err));
}

}  // namespace

// Each response is written as soon as the server would otherwise wait: when
// no further complete line is buffered (before the next read of standard
// input), at the end of input and before an input error is reported. A
// client that waits for each answer gets it at once; a client that sends
// ahead gets its answers in fewer writes, which pipes cannot tell apart.
void run_stdio_server() {
  LineReader input(kStdinDescriptor);
  std::string pending;
  try {
    while (auto line = input.next()) {
      std::optional<JsonRpcRequest> request = parse_request(*line);
      if (request && request->id) {
        append_response(pending, handle_request(std::move(*request)));
        pending += '\n';
      }
      if (pending.size() >= kMaxPendingOutput || !input.line_ready()) write_out(pending);
    }
  } catch (const Error&) {
    write_out(pending);
    throw;
  }
  write_out(pending);
}

}  // namespace talvorine

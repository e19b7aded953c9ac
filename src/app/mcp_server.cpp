#include "app/mcp_server.h"

#include <unistd.h>

#include "app/mcp_line_reader.h"
#include "platform/console.h"
#include "platform/error.h"

namespace talvorine {

void run_stdio_server() {
  LineReader input(STDIN_FILENO);
  std::string out;
  while (auto line = input.next()) {
    std::optional<JsonRpcRequest> request = parse_request(*line);
    if (!request || !request->id) continue;
    out.clear();
    append_response(out, handle_request(std::move(*request)));
    out += '\n';
    if (int err = try_write_stdout(out)) throw Error(os_error_text(err));
  }
}

}  // namespace talvorine

// Fuzzes the MCP server's input path: framing (line reader with a small line
// cap), request parsing and the method dispatch, as the server runs them, and
// the request parser alone on raw bytes that skipped the UTF-8 check.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/mcp_line_reader.h"
#include "app/mcp_tools.h"
#include "platform/error.h"

namespace {

using talvorine::Json;

void answer(std::string_view line) {
  std::optional<talvorine::JsonRpcRequest> request = talvorine::parse_request(line);
  if (!request || !request->id) return;
  Json id = *request->id;
  std::string out;
  talvorine::append_response(out, talvorine::handle_request(std::move(*request)));
  // Every response is one valid JSON line that echoes the id.
  if (out.find('\n') != std::string::npos) std::abort();
  Json back = Json::parse(out);
  if (back.at("id") != id) std::abort();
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

/*
 * Writes the standard streams straight to their descriptors, looping until every byte is out.
 */
#include "platform/std_streams.h"

#include <unistd.h>

#include <cerrno>

namespace talvorine {

int write_std_stream(StdStream stream, std::string_view bytes) {
  const int fd = stream == StdStream::Out ? STDOUT_FILENO : STDERR_FILENO;
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      // A write cut by a signal is retried; a short write continues from the first unwritten byte.
      if (errno == EINTR) continue;
      return errno;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

bool stdout_is_terminal() { return ::isatty(STDOUT_FILENO) == 1; }

}  // namespace talvorine

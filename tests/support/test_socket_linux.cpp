/*
 * Implements the test socket calls over POSIX sockets, where a Socket holds a plain descriptor.
 * Each new descriptor is close-on-exec, so processes the tests start do not inherit it.
 */
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

#include "support/test_socket.h"

namespace talvorine::testing::test_socket {

Socket listen_on_loopback(int& port) {
  const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (s < 0) throw std::runtime_error("socket");
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  // The port left at 0 lets bind pick any free port, which getsockname then reads back into addr.
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  if (::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(s, 64) != 0 ||
      ::getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    ::close(s);
    throw std::runtime_error("the test HTTP server did not start");
  }
  port = ntohs(addr.sin_port);
  return s;
}

bool readable_within(Socket s, int ms) {
  pollfd p{static_cast<int>(s), POLLIN, 0};
  return ::poll(&p, 1, ms) > 0;
}

Socket accept_connection(Socket listener) {
  const int s = ::accept4(static_cast<int>(listener), nullptr, nullptr, SOCK_CLOEXEC);
  return s < 0 ? kNone : s;
}

std::ptrdiff_t receive(Socket s, char* buf, std::size_t size) {
  ssize_t got;
  // A call cut short by a signal is retried; any other failure, or 0 at end of stream, is returned
  // as is.
  while ((got = ::recv(static_cast<int>(s), buf, size, 0)) < 0 && errno == EINTR) {
  }
  return got;
}

bool send_all(Socket s, std::string_view data) {
  while (!data.empty()) {
    // MSG_NOSIGNAL: a peer that went away is a failed send, not a SIGPIPE.
    const ssize_t sent = ::send(static_cast<int>(s), data.data(), data.size(), MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    // A send of 0 bytes on a nonempty buffer counts as a gone peer, like an error.
    if (sent <= 0) return false;
    data.remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
}

void close_socket(Socket s) {
  if (s != kNone) ::close(static_cast<int>(s));
}

}  // namespace talvorine::testing::test_socket

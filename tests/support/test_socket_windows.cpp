/*
 * Implements the test socket calls over Winsock, keeping each SOCKET in the integer Socket type
 * and converting it back with raw. Winsock is started once, on the first listen_on_loopback. Every
 * listener and accepted socket is made non-inheritable.
 */
#include <winsock2.h>
#include <ws2tcpip.h>

#include <algorithm>
#include <climits>
#include <stdexcept>

#include "support/test_socket.h"

namespace talvorine::testing::test_socket {
namespace {

SOCKET raw(Socket s) { return static_cast<SOCKET>(s); }

}  // namespace

Socket listen_on_loopback(int& port) {
  // Winsock wants a start before its first call; the count it keeps lets this repeat.
  static const bool started = [] {
    WSADATA data;
    return WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  if (!started) throw std::runtime_error("WSAStartup failed");
  const SOCKET s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  // The message carries WSAGetLastError's code, since Winsock reports failures there rather than
  // in errno.
  if (s == INVALID_SOCKET) throw std::runtime_error("socket failed (" + std::to_string(WSAGetLastError()) + ")");
  // Children started by the tests must not hold the server's sockets.
  SetHandleInformation(reinterpret_cast<HANDLE>(s), HANDLE_FLAG_INHERIT, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  // With the port left at 0, bind picks a free one, which getsockname then reports.
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int len = sizeof addr;
  if (::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(s, 64) != 0 ||
      ::getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    ::closesocket(s);
    throw std::runtime_error("the test HTTP server did not start");
  }
  port = ntohs(addr.sin_port);
  return static_cast<Socket>(s);
}

bool readable_within(Socket s, int ms) {
  // A timeout (0) and a failure (SOCKET_ERROR) both give false.
  WSAPOLLFD p{raw(s), POLLRDNORM, 0};
  return ::WSAPoll(&p, 1, ms) > 0;
}

Socket accept_connection(Socket listener) {
  const SOCKET s = ::accept(raw(listener), nullptr, nullptr);
  if (s == INVALID_SOCKET) return kNone;
  SetHandleInformation(reinterpret_cast<HANDLE>(s), HANDLE_FLAG_INHERIT, 0);
  return static_cast<Socket>(s);
}

std::ptrdiff_t receive(Socket s, char* buf, std::size_t size) {
  // Winsock takes an int length, so a request above INT_MAX is capped and the caller gets a
  // partial read.
  return ::recv(raw(s), buf, static_cast<int>(std::min<std::size_t>(size, INT_MAX)), 0);
}

bool send_all(Socket s, std::string_view data) {
  while (!data.empty()) {
    const int sent = ::send(raw(s), data.data(), static_cast<int>(std::min<std::size_t>(data.size(), INT_MAX)), 0);
    // No retry on interruption here: any error or zero-byte send ends with false.
    if (sent <= 0) return false;
    data.remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
}

void close_socket(Socket s) {
  if (s != kNone) ::closesocket(raw(s));
}

}  // namespace talvorine::testing::test_socket

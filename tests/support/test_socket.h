// The few TCP calls HttpTestServer makes, over each system's sockets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace talvorine::testing::test_socket {

using Socket = std::intptr_t;
inline constexpr Socket kNone = -1;

// A listening socket on 127.0.0.1 and a free port, which it stores in `port`.
// Throws std::runtime_error when the system refuses.
Socket listen_on_loopback(int& port);
// Whether `s` has something to read (a connection, for a listener) within `ms`.
bool readable_within(Socket s, int ms);
// The next connection, or kNone.
Socket accept_connection(Socket listener);
// Up to `size` bytes; 0 when the peer has closed, below 0 on a failure.
std::ptrdiff_t receive(Socket s, char* buf, std::size_t size);
// All of `data`; false once the peer is gone.
bool send_all(Socket s, std::string_view data);
void close_socket(Socket s);

}  // namespace talvorine::testing::test_socket

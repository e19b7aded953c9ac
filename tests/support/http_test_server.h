// A local HTTP server (tests/support/http_test_server.py) for the life of a test.
#pragma once

#include <sys/types.h>

#include <string>

namespace talvorine::testing {

class HttpTestServer {
 public:
  HttpTestServer();   // starts it and waits for its port
  ~HttpTestServer();  // stops it
  HttpTestServer(const HttpTestServer&) = delete;
  HttpTestServer& operator=(const HttpTestServer&) = delete;

  // "http://127.0.0.1:<port><path>"
  std::string url(const std::string& path) const;

 private:
  pid_t pid_ = -1;
  int port_ = 0;
};

// Percent-encodes a query value.
std::string url_encode(const std::string& text);

}  // namespace talvorine::testing

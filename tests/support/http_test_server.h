// A local HTTP server for the life of a test, on 127.0.0.1 and a port of its
// own. It serves HTTP/1.1 (connections kept open), one thread per connection:
//
// /page?body=...&type=...&status=...   the given body (UTF-8) with that content type and status
// /latin1                              "caf\xe9 PLI scheme" declared as ISO-8859-1
// /redirect?to=URL                     302 to URL
// /slow                                answers after 3 seconds
// /big?bytes=N                         N bytes of "a", with a length, or chunked with &chunked=1
// anything else                        404
#pragma once

#include <memory>
#include <string>

namespace talvorine::testing {

class HttpTestServer {
 public:
  HttpTestServer();   // listening when it returns
  ~HttpTestServer();  // stops it, dropping open connections
  HttpTestServer(const HttpTestServer&) = delete;
  HttpTestServer& operator=(const HttpTestServer&) = delete;

  // "http://127.0.0.1:<port><path>"
  std::string url(const std::string& path) const;

 private:
  struct State;
  std::unique_ptr<State> state_;
  int port_ = 0;
};

// Percent-encodes a query value.
std::string url_encode(const std::string& text);

}  // namespace talvorine::testing

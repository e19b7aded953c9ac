// A small HTTP GET client on libcurl.
//
// libcurl (with its TLS stack) costs several milliseconds to load, and most
// runs never fetch anything, so it is opened with dlopen on the first
// request. Only http and https are allowed, for redirects too; the body is
// capped; proxies come from the environment as described at `proxy_for`.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>

#include "platform/error.h"

namespace talvorine {

struct HttpClientOptions {
  std::optional<std::chrono::milliseconds> timeout;  // whole request; none when absent
  std::optional<std::string> user_agent;
  std::size_t max_body_bytes = 8u << 20;
  long max_redirects = 10;
};

struct HttpResponse {
  long status = 0;
  std::string content_type;  // empty when the response has none
  std::string body;
};

// A failed request. `during_body` tells a failure after the response head
// arrived (reading the body) from one before it (address, connection,
// refused scheme, timeout before any response).
class HttpError : public Error {
 public:
  HttpError(std::string message, bool during_body) : Error(std::move(message)), during_body_(during_body) {}
  bool during_body() const { return during_body_; }

 private:
  bool during_body_;
};

class HttpClient {
 public:
  explicit HttpClient(HttpClientOptions options = {}) : options_(std::move(options)) {}

  // GET `url`, following redirects. Any status is a response; throws
  // HttpError when no whole response could be read.
  HttpResponse get(const std::string& url) const;

 private:
  HttpClientOptions options_;
};

// The proxy for a request to a URL with `scheme` ("http" or "https") from
// the environment: HTTP_PROXY/http_proxy or HTTPS_PROXY/https_proxy, else
// ALL_PROXY/all_proxy (upper case first, empty values ignored). HTTP_PROXY
// is ignored when REQUEST_METHOD is set (a CGI request could have set it
// from a "Proxy:" header). Empty when there is none.
std::string proxy_for(std::string_view scheme);
// NO_PROXY or no_proxy, empty when neither is set.
std::string no_proxy_list();

}  // namespace talvorine

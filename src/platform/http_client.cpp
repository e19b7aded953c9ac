/*
 * Fetches URLs with libcurl, which is loaded and globally initialised once, on the first request.
 * Each get call creates an easy handle, which EasyHandle cleans up on every exit path. It limits
 * protocols, redirects and body size, takes its proxy settings from the environment and collects
 * the body through on_body into a Transfer. Load failures, oversized bodies and transfer errors
 * all leave as HttpError, and during_body is set only for failures while reading a body after a
 * status arrived.
 */
#include "platform/http_client.h"

#include <curl/curl.h>

#include <cstdlib>

#include "platform/load_once.h"
#include "platform/process.h"
#include "platform/system_libraries.h"

namespace talvorine {
namespace {

// The libcurl entry points this client uses, resolved on first use.
struct Curl {
  decltype(&curl_global_init) global_init;
  decltype(&curl_easy_init) easy_init;
  decltype(&curl_easy_setopt) easy_setopt;
  decltype(&curl_easy_perform) easy_perform;
  decltype(&curl_easy_getinfo) easy_getinfo;
  decltype(&curl_easy_cleanup) easy_cleanup;
  decltype(&curl_easy_strerror) easy_strerror;
};

// Opens libcurl and resolves its entry points; throws Error when it cannot.
Curl load_curl() {
  // The library stays loaded for the life of the process.
  const DynamicLibrary lib = open_curl();
  Curl c;
  c.global_init = lib.function<decltype(c.global_init)>("curl_global_init");
  c.easy_init = lib.function<decltype(c.easy_init)>("curl_easy_init");
  c.easy_setopt = lib.function<decltype(c.easy_setopt)>("curl_easy_setopt");
  c.easy_perform = lib.function<decltype(c.easy_perform)>("curl_easy_perform");
  c.easy_getinfo = lib.function<decltype(c.easy_getinfo)>("curl_easy_getinfo");
  c.easy_cleanup = lib.function<decltype(c.easy_cleanup)>("curl_easy_cleanup");
  c.easy_strerror = lib.function<decltype(c.easy_strerror)>("curl_easy_strerror");
  return c;
}

const Curl& curl() {
  // The table is built on the first call through LoadOnce. A loading Error is rethrown as an
  // HttpError so that callers catch a single type.
  static const LoadOnce<Curl, HttpError> table([] {
    Curl c;
    try {
      c = load_curl();
    } catch (const Error& e) {
      throw HttpError("libcurl could not be loaded: " + e.message(), false);
    }
    if (c.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) throw HttpError("libcurl failed to initialise", false);
    return c;
  });
  return table.get();
}

// An unset variable and an empty one both give "", so first_set skips both alike.
std::string env_value(const char* name) { return environment_value(name).value_or(std::string()); }

// Returns the first non-empty value in the order given, which is how upper-case names take
// precedence over lower-case ones.
std::string first_set(std::initializer_list<const char*> names) {
  for (const char* n : names) {
    std::string v = env_value(n);
    if (!v.empty()) return v;
  }
  return {};
}

struct Transfer {
  std::string body;
  std::size_t cap;
  bool over_cap = false;
};

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const std::size_t n = size * count;
  // The cap is checked before appending, so the body never exceeds max_body_bytes. A chunk that
  // would pass it is rejected whole and flagged, so get can report the cap rather than a plain
  // write error.
  if (t->body.size() + n > t->cap) {
    t->over_cap = true;
    return 0;  // makes libcurl stop with a write error
  }
  t->body.append(data, n);
  return n;
}

struct EasyHandle {
  const Curl& c;
  CURL* h;
  ~EasyHandle() { c.easy_cleanup(h); }
};

}  // namespace

std::string proxy_for(std::string_view scheme) {
  std::string specific;
  if (scheme == "https") {
    specific = first_set({"HTTPS_PROXY", "https_proxy"});
  } else if (scheme == "http") {
    // Under REQUEST_METHOD only the lower-case http_proxy is consulted; schemes other than http
    // and https fall through to ALL_PROXY alone.
    specific = environment_value("REQUEST_METHOD").has_value() ? first_set({"http_proxy"})
                                                               : first_set({"HTTP_PROXY", "http_proxy"});
  }
  return specific.empty() ? first_set({"ALL_PROXY", "all_proxy"}) : specific;
}

std::string no_proxy_list() { return first_set({"NO_PROXY", "no_proxy"}); }

HttpResponse HttpClient::get(const std::string& url) const {
  const Curl& c = curl();
  EasyHandle easy{c, c.easy_init()};
  if (easy.h == nullptr) throw HttpError("libcurl could not create a request", false);
  CURL* h = easy.h;
  Transfer transfer{{}, options_.max_body_bytes};
  // libcurl keeps pointers to error_text and transfer, so both must stay alive until easy_perform
  // returns.
  char error_text[CURL_ERROR_SIZE] = {};
  // Takes the text before the first ':'. A URL without one yields the whole string as the scheme,
  // which matches neither "http" nor "https".
  const std::string scheme = url.substr(0, url.find(':'));
  const std::string proxy = proxy_for(scheme);
  const std::string no_proxy = no_proxy_list();

  c.easy_setopt(h, CURLOPT_URL, url.c_str());
  c.easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  c.easy_setopt(h, CURLOPT_ERRORBUFFER, error_text);
  c.easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  c.easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  c.easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
  c.easy_setopt(h, CURLOPT_MAXREDIRS, options_.max_redirects);
  // Also lets libcurl refuse a body whose announced length is already too large, which surfaces as
  // CURLE_FILESIZE_EXCEEDED below.
  c.easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options_.max_body_bytes));
  c.easy_setopt(h, CURLOPT_ACCEPT_ENCODING, "");  // whatever libcurl can decode
  c.easy_setopt(h, CURLOPT_WRITEFUNCTION, on_body);
  c.easy_setopt(h, CURLOPT_WRITEDATA, &transfer);
  // Always set, so that libcurl does not read the proxy variables its own way.
  c.easy_setopt(h, CURLOPT_PROXY, proxy.c_str());
  if (!no_proxy.empty()) c.easy_setopt(h, CURLOPT_NOPROXY, no_proxy.c_str());
  if (options_.timeout) c.easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(options_.timeout->count()));
  if (options_.user_agent) c.easy_setopt(h, CURLOPT_USERAGENT, options_.user_agent->c_str());

  const CURLcode rc = c.easy_perform(h);
  long status = 0;
  // status stays 0 when no response head arrived; the during_body test relies on this.
  c.easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
  if (transfer.over_cap || rc == CURLE_FILESIZE_EXCEEDED) {
    throw HttpError("response body exceeds " + std::to_string(options_.max_body_bytes) + " bytes", false);
  }
  if (rc != CURLE_OK) {
    std::string message = foreign_message(error_text[0] != '\0' ? error_text : c.easy_strerror(rc));
    const bool during_body =
        status != 0 && (rc == CURLE_PARTIAL_FILE || rc == CURLE_RECV_ERROR || rc == CURLE_BAD_CONTENT_ENCODING);
    throw HttpError(std::move(message), during_body);
  }
  HttpResponse response;
  response.status = status;
  char* type = nullptr;
  // The content type pointer belongs to the handle, so it is copied into the response before
  // EasyHandle cleans up.
  if (c.easy_getinfo(h, CURLINFO_CONTENT_TYPE, &type) == CURLE_OK && type != nullptr) response.content_type = type;
  response.body = std::move(transfer.body);
  return response;
}

}  // namespace talvorine

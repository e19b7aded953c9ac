/*
 * Runs a loopback HTTP/1.1 server for client tests. One acceptor thread polls the listening socket
 * and starts a thread per connection, and each of those reads request heads and answers GETs on
 * fixed paths, with 404 for any other. All threads share State's stopping flag, checked at least
 * every kPollMs, plus its mutex and condition variable. The destructor sets the flag under the
 * mutex, wakes /slow waiters, and joins the acceptor before the connection threads.
 */
#include "support/http_test_server.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "support/test_socket.h"

namespace talvorine::testing {

using test_socket::Socket;

namespace {

// How often a waiting thread looks whether the server is stopping.
constexpr int kPollMs = 50;

// Returns -1 for anything that is not a hex digit, which url_decode treats as a broken escape.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A query part with '+' as a blank and %XX decoded; a broken escape stays as written.
std::string url_decode(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '+') {
      out += ' ';
    } else if (text[i] == '%' && i + 2 < text.size() && hex_value(text[i + 1]) >= 0 &&
               hex_value(text[i + 2]) >= 0) {
      // The two digits combine as high and low nibble: "%41" gives 4 * 16 + 1 = 65, 'A'.
      out += static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// Each name's first value; a name without '=' has an empty value.
std::map<std::string, std::string> parse_query(std::string_view query) {
  std::map<std::string, std::string> out;
  while (!query.empty()) {
    const std::size_t amp = query.find('&');
    const std::string_view pair = query.substr(0, amp);
    query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
    // Empty pieces from "&&" or a trailing '&' are skipped.
    if (pair.empty()) continue;
    const std::size_t eq = pair.find('=');
    // emplace keeps the first value of a repeated name, so "a=1&a=2" maps a to "1".
    out.emplace(url_decode(pair.substr(0, eq)),
                eq == std::string_view::npos ? std::string() : url_decode(pair.substr(eq + 1)));
  }
  return out;
}

const char* reason(int status) {
  switch (status) {
    case 200: return "OK";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 400: return "Bad Request";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    // Any other status still gets a reason phrase, so the status line keeps its three parts.
    default: return "Status";
  }
}

std::string head(int status, const std::vector<std::pair<std::string, std::string>>& headers) {
  std::string out = "HTTP/1.1 " + std::to_string(status) + " " + reason(status) + "\r\n";
  for (const auto& [name, value] : headers) out += name + ": " + value + "\r\n";
  return out + "\r\n";
}

std::string response(int status, const std::string& body, const std::string& type,
                     std::vector<std::pair<std::string, std::string>> headers = {}) {
  // Content-Type, when given, goes first and Content-Length last, with any extra headers between
  // them.
  if (!type.empty()) headers.emplace(headers.begin(), "Content-Type", type);
  headers.emplace_back("Content-Length", std::to_string(body.size()));
  return head(status, headers) + body;
}

bool asks_to_close(std::string_view request_head) {
  std::string lower(request_head);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // Requiring "\r\n" before the name keeps the request line out of the match; lowering the whole
  // head lets "Connection: Close" count too.
  return lower.find("\r\nconnection: close") != std::string::npos;
}

}  // namespace

struct HttpTestServer::State {
  Socket listener = test_socket::kNone;
  std::atomic<bool> stopping{false};
  std::mutex mutex;
  std::condition_variable stopped;  // wakes /slow
  std::vector<std::thread> connections;
  std::thread acceptor;

  void accept_loop() {
    while (!stopping) {
      // The bounded wait lets the loop notice stopping within kPollMs.
      if (!test_socket::readable_within(listener, kPollMs)) continue;
      const Socket s = test_socket::accept_connection(listener);
      if (s == test_socket::kNone) continue;
      // The lock guards connections against the destructor, which joins every thread in it.
      const std::lock_guard lock(mutex);
      connections.emplace_back([this, s] {
        serve(s);
        test_socket::close_socket(s);
      });
    }
  }

  // Answers the requests of one connection until either side ends it.
  void serve(Socket s) {
    std::string pending;
    while (!stopping) {
      const std::size_t end = pending.find("\r\n\r\n");
      if (end == std::string::npos) {
        if (!test_socket::readable_within(s, kPollMs)) continue;
        char buf[8192];
        const std::ptrdiff_t got = test_socket::receive(s, buf, sizeof buf);
        // A peer that closed or a failed receive ends the connection.
        if (got <= 0) return;
        pending.append(buf, static_cast<std::size_t>(got));
        continue;
      }
      // The request keeps the last header's CRLF (end + 2) so asks_to_close can match that header
      // too; the whole blank line is erased from pending, leaving any pipelined request that
      // follows.
      const std::string request = pending.substr(0, end + 2);
      pending.erase(0, end + 4);
      try {
        if (!answer(s, request) || asks_to_close(request)) return;
      } catch (const std::exception&) {  // a number in the query that is none
        // std::stoi and std::stoull also throw for numbers out of range, which end up here as
        // well.
        test_socket::send_all(s, response(400, "", "", {{"Connection", "close"}}));
        return;
      }
    }
  }

  // Sends the answer to one request head; false once the connection is done.
  bool answer(Socket s, const std::string& request) {
    const std::size_t sp1 = request.find(' ');
    const std::size_t sp2 = request.find(' ', sp1 + 1);
    // Any method but GET, or a head without two spaces, gets 501 and the connection is closed.
    if (sp1 == std::string::npos || sp2 == std::string::npos || request.compare(0, sp1, "GET") != 0) {
      test_socket::send_all(s, response(501, "", "", {{"Connection", "close"}}));
      return false;
    }
    const std::string target = request.substr(sp1 + 1, sp2 - sp1 - 1);
    const std::size_t question = target.find('?');
    const std::string path = target.substr(0, question);
    const auto q = parse_query(question == std::string::npos ? "" : std::string_view(target).substr(question + 1));
    auto value = [&](const char* name, const std::string& fallback) {
      const auto it = q.find(name);
      return it == q.end() ? fallback : it->second;
    };
    if (path == "/page") {
      // /page lets a test choose status, body and Content-Type through the query, e.g.
      // /page?status=404&body=x.
      return test_socket::send_all(
          s, response(std::stoi(value("status", "200")), value("body", ""), value("type", "text/html")));
    }
    if (path == "/latin1") {
      // The body holds a byte that is not valid UTF-8, with a Latin-1 charset given in its
      // Content-Type.
      return test_socket::send_all(s, response(200, "caf\xe9 PLI scheme", "text/html; charset=ISO-8859-1"));
    }
    // A missing "to" gives an empty Location header.
    if (path == "/redirect") return test_socket::send_all(s, response(302, "", "", {{"Location", value("to", "")}}));
    if (path == "/slow") {
      std::unique_lock lock(mutex);
      // The wait ends after 3 seconds, or sooner once stopping is set; the predicate covers
      // wakeups that come early or were missed, and a stopping server closes without answering.
      if (stopped.wait_for(lock, std::chrono::seconds(3), [this] { return stopping.load(); })) return false;
      lock.unlock();
      return test_socket::send_all(s, response(200, "late", "text/html"));
    }
    // Any non-empty chunked value, even "0", selects chunked encoding.
    if (path == "/big") return send_big(s, std::stoull(value("bytes", "0")), !value("chunked", "").empty());
    return test_socket::send_all(s, response(404, "<h1>Not found</h1>", "text/html"));
  }

  bool send_big(Socket s, std::size_t n, bool chunked) {
    const std::string chunk(65536, 'a');
    if (!chunked) {
      if (!test_socket::send_all(s, head(200, {{"Content-Type", "text/plain"}, {"Content-Length", std::to_string(n)}})))
        return false;
      // Each pass sends up to 64 KiB, substr clips the last pass to the n - sent bytes left, and
      // stopping aborts midway.
      for (std::size_t sent = 0; sent < n; sent += chunk.size()) {
        if (stopping || !test_socket::send_all(s, std::string_view(chunk).substr(0, n - sent))) return false;
      }
      return true;
    }
    if (!test_socket::send_all(s, head(200, {{"Content-Type", "text/plain"}, {"Transfer-Encoding", "chunked"}})))
      return false;
    char size[32];
    for (std::size_t sent = 0; sent < n; sent += chunk.size()) {
      const std::size_t part = std::min(chunk.size(), n - sent);
      // Chunk sizes are written in hex, so a full 65536-byte chunk is announced as "10000".
      std::snprintf(size, sizeof size, "%zx\r\n", part);
      if (stopping || !test_socket::send_all(s, size) || !test_socket::send_all(s, chunk.substr(0, part) + "\r\n"))
        return false;
    }
    // A zero-size chunk followed by an empty trailer ends the body.
    return test_socket::send_all(s, "0\r\n\r\n");
  }
};

HttpTestServer::HttpTestServer() : state_(std::make_unique<State>()) {
  // url builds addresses from port_, which is passed to listen_on_loopback here.
  state_->listener = test_socket::listen_on_loopback(port_);
  // The thread holds the raw State pointer; State outlives the thread because the destructor joins
  // it.
  state_->acceptor = std::thread([s = state_.get()] { s->accept_loop(); });
}

HttpTestServer::~HttpTestServer() {
  {
    const std::lock_guard lock(state_->mutex);
    // Setting the flag under the mutex keeps a /slow waiter from checking the predicate and then
    // missing the notify.
    state_->stopping = true;
  }
  state_->stopped.notify_all();
  state_->acceptor.join();
  // The acceptor has stopped, so the list no longer grows.
  for (std::thread& t : state_->connections) t.join();
  // The listener is closed only once the acceptor, the one thread that polls it, has ended.
  test_socket::close_socket(state_->listener);
}

std::string HttpTestServer::url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

// Letters, digits and - _ . ~ pass through; every other byte becomes %XX in upper-case hex, so a
// blank becomes "%20", which url_decode reads back.
std::string url_encode(const std::string& text) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

}  // namespace talvorine::testing

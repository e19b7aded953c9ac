/*
 * Builds and renders chained errors: context pushes the current message in front of the existing
 * causes, detailed and one_line print message plus causes, one_line_of and foreign_message flatten
 * any exception or outside text to one line, and panic writes then aborts.
 */
#include "platform/error.h"

#include <new>

#include "platform/process.h"
#include "platform/std_streams.h"

namespace talvorine {

Error Error::context(std::string message) const {
  std::vector<std::string> chain;
  chain.reserve(causes_.size() + 1);
  // The old message goes first so the chain reads outermost to innermost: wrapping Error("a",
  // {"b"}) with "c" gives message "c" and causes {"a", "b"}.
  chain.push_back(message_);
  chain.insert(chain.end(), causes_.begin(), causes_.end());
  return Error(std::move(message), std::move(chain));
}

std::string Error::detailed() const {
  std::string out = message_;
  if (causes_.empty()) return out;
  out += "\n\nCaused by:";
  // A single cause is printed without an index; two or more get "0: ", "1: " prefixes.
  if (causes_.size() == 1) {
    out += "\n    " + causes_[0];
    return out;
  }
  for (std::size_t i = 0; i < causes_.size(); ++i) {
    out += "\n    " + std::to_string(i) + ": " + causes_[i];
  }
  return out;
}

std::string Error::one_line() const {
  std::string out = message_;
  for (const std::string& cause : causes_) out += ": " + cause;
  return out;
}

std::string one_line_of(const std::exception& e) {
  if (const auto* ours = dynamic_cast<const Error*>(&e)) return ours->one_line();
  if (dynamic_cast<const std::bad_alloc*>(&e) != nullptr) return "out of memory";
  return e.what();
}

std::string foreign_message(std::string_view text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
  std::string line;
  line.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      // CR LF counts as one line end, so "a\r\nb" becomes "a b" rather than two spaces.
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      line += ' ';
    } else {
      line += c;
    }
  }
  return line;
}

void panic(std::string_view message) {
  std::string line = "panic: ";
  line.append(message);
  line += '\n';
  // Straight to the stream, without its lock: the console layer itself may be what failed.
  write_std_stream(StdStream::Err, line);
  abort_process();
}

}  // namespace talvorine

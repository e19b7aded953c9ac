// The error type that crosses subsystem boundaries: a message with an
// optional chain of causes. `panic` ends the process for violated invariants.
#pragma once

#include <exception>
#include <string>
#include <string_view>
#include <vector>

namespace talvorine {

class Error : public std::exception {
 public:
  explicit Error(std::string message) : message_(std::move(message)) {}
  Error(std::string message, std::vector<std::string> causes)
      : message_(std::move(message)), causes_(std::move(causes)) {}

  // A new error whose message is `message` and whose first cause is this one.
  Error context(std::string message) const;

  const std::string& message() const { return message_; }
  const std::vector<std::string>& causes() const { return causes_; }
  // The message; then, when there are causes, a blank line, "Caused by:" and
  // one indented line per cause.
  std::string detailed() const;
  // The message and then each cause, joined by ": " (the form of a one-line warning).
  std::string one_line() const;
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  std::string message_;
  std::vector<std::string> causes_;
};

// The one-line form of any exception: Error::one_line() for ours, "out of
// memory" for std::bad_alloc, what() for the rest.
std::string one_line_of(const std::exception& e);

// A message of a library or of the system as one line: the line ends (LF,
// CR LF, CR) at its end are cut, and each line end inside becomes one space.
std::string foreign_message(std::string_view text);

// The system's text for its error number `errnum` (errno; on Windows
// GetLastError): "Broken pipe (os error 32)".
std::string os_error_text(int errnum);

// Writes "panic: <message>" to standard error and aborts without unwinding.
[[noreturn]] void panic(std::string_view message);

}  // namespace talvorine

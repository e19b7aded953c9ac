// Descriptors to read from, made with each system's own calls
// (test_input_linux.cpp, test_input_windows.cpp).
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace talvorine::testing {

// An open descriptor for reading, closed on destruction. The factories throw
// std::runtime_error when the system refuses.
class TestInput {
 public:
  // A file holding `data`, positioned at its start; it goes away when closed.
  static TestInput file(const std::string& data);
  // A stream that delivers each of `chunks` in a read of its own, then ends.
  // All are written before it is returned: together they stay under 64 KiB.
  // Only Windows' message pipes carry an empty one (a message of no bytes).
  static TestInput chunks(const std::vector<std::string>& chunks);
  // A directory opened so that reading it fails (with open_directory_read_error()).
  static TestInput directory();

  TestInput(TestInput&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  TestInput& operator=(TestInput&&) = delete;
  ~TestInput();

  int fd() const { return fd_; }

 private:
  explicit TestInput(int fd) : fd_(fd) {}
  int fd_;
};

// The error text, as os_error_text gives it, of a read from a directory that is
// open. (Windows refuses to open one for reading without the backup semantics
// TestInput::directory() asks for: see is_directory_read_error.)
std::string open_directory_read_error();

}  // namespace talvorine::testing

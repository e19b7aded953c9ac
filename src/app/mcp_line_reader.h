// Reads newline-delimited lines from a file descriptor with its own buffer.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string_view>

namespace talvorine {

inline constexpr std::size_t kMaxLineBytes = std::size_t{16} << 20;  // 16 MiB

class LineReader {
 public:
  explicit LineReader(int fd, std::size_t max_line = kMaxLineBytes);

  // The next line without its line end (one "\n", then one "\r" before it),
  // or empty at end of input. The last line may end without a line feed.
  // A line longer than max_line bytes (not counting its line end) is read
  // through to its line feed without being kept and is not returned. Every byte read, kept or not,
  // must be UTF-8: throws Error "stream did not contain valid UTF-8" when it
  // is not, or the operating system's error when a read fails. The view
  // stays valid until the next call.
  std::optional<std::string_view> next();

  // Whether the next line (or a line feed ending an overlong one) is already
  // buffered, so that next() will not wait for input.
  bool line_ready();

 private:
  void discard_overlong_part();
  void make_room();

  int fd_;
  std::size_t max_line_;
  std::size_t capacity_;
  std::unique_ptr<char[]> buf_;
  std::size_t start_ = 0;  // first byte of the current line
  std::size_t scan_ = 0;   // bytes before this hold no line feed
  std::size_t end_ = 0;    // end of the bytes read
  bool overlong_ = false;  // the current line is being read through
};

}  // namespace talvorine

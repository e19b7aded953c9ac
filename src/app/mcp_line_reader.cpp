#include "app/mcp_line_reader.h"

#include <algorithm>
#include <cstring>

#include "platform/error.h"
#include "platform/file_read.h"
#include "platform/text.h"

namespace talvorine {
namespace {

constexpr std::size_t kReadChunk = 64 * 1024;

void check_utf8(std::string_view bytes) {
  if (!is_valid_utf8(bytes)) throw Error("stream did not contain valid UTF-8");
}

// Length of an unfinished multi-byte sequence at the end of `bytes` (0 to 3):
// those bytes can only be judged once the rest of the sequence has arrived.
std::size_t unfinished_tail(std::string_view bytes) {
  for (std::size_t back = 1; back <= std::min<std::size_t>(3, bytes.size()); ++back) {
    auto c = static_cast<unsigned char>(bytes[bytes.size() - back]);
    if ((c & 0xC0) == 0x80) continue;  // continuation byte: look further back
    if (c < 0xC0) return 0;            // ASCII
    std::size_t need = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
    return need > back ? back : 0;
  }
  return 0;
}

}  // namespace

LineReader::LineReader(int fd, std::size_t max_line)
    : fd_(fd), max_line_(max_line), capacity_(kReadChunk), buf_(new char[capacity_]) {}

std::optional<std::string_view> LineReader::next() {
  for (;;) {
    char* base = buf_.get();
    if (auto* nl = static_cast<char*>(std::memchr(base + scan_, '\n', end_ - scan_))) {
      std::string_view line(base + start_, static_cast<std::size_t>(nl - base) - start_);
      start_ = scan_ = static_cast<std::size_t>(nl - base) + 1;
      check_utf8(line);
      if (line.ends_with('\r')) line.remove_suffix(1);
      if (overlong_ || line.size() > max_line_) {
        overlong_ = false;
        continue;
      }
      return line;
    }
    scan_ = end_;
    // One byte over the cap may still be the carriage return of a CRLF end.
    if (overlong_ || end_ - start_ > max_line_ + 1) discard_overlong_part();
    make_room();
    const std::size_t n = read_descriptor(fd_, buf_.get() + end_, capacity_ - end_);
    if (n == 0) {
      std::string_view rest(buf_.get() + start_, end_ - start_);
      start_ = scan_ = end_;
      check_utf8(rest);
      if (overlong_ || rest.empty() || rest.size() > max_line_) return std::nullopt;
      return rest;
    }
    end_ += n;
  }
}

bool LineReader::line_ready() {
  char* base = buf_.get();
  if (std::memchr(base + scan_, '\n', end_ - scan_)) return true;
  scan_ = end_;
  return false;
}

// Checks and drops what has been read of an overlong line, keeping only an
// unfinished UTF-8 sequence at its end for the next check.
void LineReader::discard_overlong_part() {
  overlong_ = true;
  std::string_view part(buf_.get() + start_, end_ - start_);
  std::size_t keep = unfinished_tail(part);
  check_utf8(part.substr(0, part.size() - keep));
  std::memmove(buf_.get(), buf_.get() + end_ - keep, keep);
  start_ = 0;
  scan_ = end_ = keep;
}

// Ensures free space after end_: first by moving the current line to the
// front, then by growing the buffer up to one line's cap plus one read.
void LineReader::make_room() {
  if (start_ == end_) start_ = scan_ = end_ = 0;
  if (end_ < capacity_) return;
  if (start_ > 0) {
    std::memmove(buf_.get(), buf_.get() + start_, end_ - start_);
    end_ -= start_;
    scan_ -= start_;
    start_ = 0;
    return;
  }
  std::size_t grown = std::min(capacity_ * 2, max_line_ + kReadChunk);
  std::unique_ptr<char[]> bigger(new char[grown]);
  std::memcpy(bigger.get(), buf_.get(), end_);
  buf_ = std::move(bigger);
  capacity_ = grown;
}

}  // namespace talvorine

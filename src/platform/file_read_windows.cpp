#include "platform/file_read.h"

#include <windows.h>
#include <io.h>

#include <algorithm>

#include "platform/error.h"
#include "platform/format.h"
#include "platform/utf16_decoder.h"
#include "platform/win32.h"

namespace talvorine {
namespace {

// One call reads at most this much.
constexpr std::size_t kMaxRead = 1 << 20;

int last_error() { return static_cast<int>(::GetLastError()); }

HANDLE open_for_reading(const std::string& path) {
  // A directory does not open (access denied), as for any Windows program.
  return ::CreateFileW(wide_from_utf8(path).c_str(), GENERIC_READ,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

// ReadFile: the count read, 0 at the end (a pipe whose writer has gone ends
// the input too), or -1 with the error in `err`. A message pipe's message
// larger than `size` fills the buffer and reports ERROR_MORE_DATA: a read like
// any other, the rest of the message coming with the next. A read of no bytes
// from a pipe is a message of no bytes (or a write of none), not the end: the
// read goes on with what comes next.
long long read_handle(HANDLE h, void* buf, std::size_t size, int& err) {
  for (;;) {
    DWORD n = 0;
    if (::ReadFile(h, buf, static_cast<DWORD>(std::min(size, kMaxRead)), &n, nullptr)) {
      if (n == 0 && size > 0 && ::GetFileType(h) == FILE_TYPE_PIPE) continue;
      return n;
    }
    const int e = last_error();
    if (e == ERROR_MORE_DATA) return n;
    if (e == ERROR_BROKEN_PIPE || e == ERROR_HANDLE_EOF) return 0;
    err = e;
    return -1;
  }
}

// Standard input at a console. Read as bytes, it comes in the console's code
// page, which loses what the page cannot hold: it is read as UTF-16 and handed
// out as UTF-8. Only the main thread reads standard input.
class ConsoleInput {
 public:
  std::size_t read(HANDLE h, char* buf, std::size_t size) {
    while (ready_.empty()) {
      char16_t units[4096];
      DWORD n = 0;
      if (!::ReadConsoleW(h, units, sizeof units / sizeof units[0], &n, nullptr))
        throw Error(os_error_text(last_error()));
      // Ctrl+Z typed at the start of a line ends the input, as a byte read at
      // the console has it; so does a read that brings nothing (Ctrl+C).
      if (n == 0 || units[0] == 0x1A) {
        decoder_.finish(ready_);
        if (ready_.empty()) return 0;
        break;
      }
      decoder_.decode(std::u16string_view(units, n), ready_);
    }
    const std::size_t count = std::min(size, ready_.size());
    ready_.copy(buf, count);
    ready_.erase(0, count);
    return count;
  }

 private:
  Utf16Decoder decoder_;
  std::string ready_;  // decoded and not yet handed out
};

std::size_t read_or_throw(HANDLE h, void* buf, std::size_t size) {
  int err = 0;
  const long long n = read_handle(h, buf, size, err);
  if (n < 0) throw Error(os_error_text(err));
  return static_cast<std::size_t>(n);
}

std::optional<std::size_t> regular_size_of(HANDLE h) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (::GetFileType(h) != FILE_TYPE_DISK || !::GetFileInformationByHandle(h, &info)) return std::nullopt;
  return (static_cast<std::size_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
}

}  // namespace

std::size_t read_descriptor(int fd, void* buf, std::size_t size) {
  const auto h = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
  if (h == INVALID_HANDLE_VALUE) throw Error(os_error_text(ERROR_INVALID_HANDLE));
  if (size > 0 && is_console(h)) {
    static ConsoleInput console;
    return console.read(h, static_cast<char*>(buf), size);
  }
  return read_or_throw(h, buf, size);
}

InputFile::InputFile(const std::string& path) : handle_(reinterpret_cast<std::intptr_t>(open_for_reading(path))) {
  if (reinterpret_cast<HANDLE>(handle_) == INVALID_HANDLE_VALUE) throw Error(os_error_text(last_error()));
}

InputFile::~InputFile() { ::CloseHandle(reinterpret_cast<HANDLE>(handle_)); }

std::optional<std::size_t> InputFile::regular_size() const {
  return regular_size_of(reinterpret_cast<HANDLE>(handle_));
}

std::size_t InputFile::read_some(void* buf, std::size_t size) {
  return read_or_throw(reinterpret_cast<HANDLE>(handle_), buf, size);
}

FileContent::FileContent(const std::string& path) {
  HANDLE h = open_for_reading(path);
  if (h == INVALID_HANDLE_VALUE) throw Error(fmt("cannot open {}: {}", quoted(path), os_error_text(last_error())));
  if (auto size = regular_size_of(h); size && *size > 0) {
    HANDLE mapping = ::CreateFileMappingW(h, nullptr, PAGE_READONLY, 0, 0, nullptr);
    if (mapping != nullptr) {
      void* view = ::MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0);
      ::CloseHandle(mapping);  // the view keeps the mapping
      if (view != nullptr) {
        map_ = view;
        size_ = *size;
        ::CloseHandle(h);
        return;
      }
    }
  }
  char buf[65536];
  int err = 0;
  for (;;) {
    const long long n = read_handle(h, buf, sizeof buf, err);
    if (n <= 0) break;
    read_.append(buf, static_cast<std::size_t>(n));
  }
  ::CloseHandle(h);
  if (err != 0) throw Error(fmt("cannot read {}: {}", quoted(path), os_error_text(err)));
}

FileContent::~FileContent() {
  if (map_ != nullptr) ::UnmapViewOfFile(map_);
}

}  // namespace talvorine

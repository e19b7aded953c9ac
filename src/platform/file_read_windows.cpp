#include "platform/file_read.h"

#include <windows.h>
#include <io.h>

#include <algorithm>

#include "platform/error.h"
#include "platform/format.h"
#include "platform/win32.h"

namespace talvorine {
namespace {

// One call reads at most this much.
constexpr std::size_t kMaxRead = 1 << 20;

int last_error() { return static_cast<int>(::GetLastError()); }

HANDLE open_for_reading(const std::string& path) {
  // A directory does not open (access denied), as for any Windows program.
  return ::CreateFileW(wide_from_utf8(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                       nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// ReadFile: the count read, 0 at the end (a pipe whose writer has gone ends
// the input too), or -1 with the error in `err`. A message pipe's message
// larger than `size` fills the buffer and reports ERROR_MORE_DATA: a read like
// any other, the rest of the message coming with the next.
long long read_handle(HANDLE h, void* buf, std::size_t size, int& err) {
  DWORD n = 0;
  if (::ReadFile(h, buf, static_cast<DWORD>(std::min(size, kMaxRead)), &n, nullptr)) return n;
  const int e = last_error();
  if (e == ERROR_MORE_DATA) return n;
  if (e == ERROR_BROKEN_PIPE || e == ERROR_HANDLE_EOF) return 0;
  err = e;
  return -1;
}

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
  return read_or_throw(h, buf, size);
}

InputFile::InputFile(const std::string& path) : handle_(reinterpret_cast<std::intptr_t>(open_for_reading(path))) {
  if (reinterpret_cast<HANDLE>(handle_) == INVALID_HANDLE_VALUE) throw Error(os_error_text(last_error()));
}

InputFile::~InputFile() { ::CloseHandle(reinterpret_cast<HANDLE>(handle_)); }

std::optional<std::size_t> InputFile::regular_size() const { return regular_size_of(reinterpret_cast<HANDLE>(handle_)); }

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

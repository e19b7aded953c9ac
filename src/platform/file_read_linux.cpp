/*
 * Reads files and descriptors with plain POSIX calls, retrying reads cut short by signals.
 * FileContent maps a non-empty regular file read-only, and otherwise, or when mmap fails, reads it
 * whole into a string; bytes() serves whichever was used, and the destructor unmaps only a
 * mapping.
 */
#include "platform/file_read.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/error.h"
#include "platform/format.h"

namespace talvorine {
namespace {

// read(2) with interrupted calls retried: the count, or -1 with errno set.
ssize_t read_retrying(int fd, void* buf, std::size_t size) {
  ssize_t n;
  do {
    n = ::read(fd, buf, size);
  } while (n < 0 && errno == EINTR);
  return n;
}

// Appends the rest of `fd` to `out`; the error number on failure, else 0.
int read_all(int fd, std::string& out) {
  char buf[65536];
  for (;;) {
    ssize_t n = read_retrying(fd, buf, sizeof buf);
    if (n == 0) return 0;
    if (n < 0) return errno;
    out.append(buf, static_cast<std::size_t>(n));
  }
}

}  // namespace

std::size_t read_descriptor(int fd, void* buf, std::size_t size) {
  ssize_t n = read_retrying(fd, buf, size);
  if (n < 0) throw Error(os_error_text(errno));
  return static_cast<std::size_t>(n);
}

InputFile::InputFile(const std::string& path) : handle_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
  if (handle_ < 0) throw Error(os_error_text(errno));
}

InputFile::~InputFile() { ::close(static_cast<int>(handle_)); }

std::optional<std::size_t> InputFile::regular_size() const {
  struct stat st {};
  if (::fstat(static_cast<int>(handle_), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return static_cast<std::size_t>(st.st_size);
}

std::size_t InputFile::read_some(void* buf, std::size_t size) {
  return read_descriptor(static_cast<int>(handle_), buf, size);
}

FileContent::FileContent(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw Error(fmt("cannot open {}: {}", quoted(path), os_error_text(errno)));
  struct stat st {};
  // An empty or non-regular file (a pipe, a device) has no st_size to map, so it goes through
  // read_all; an fstat failure does too.
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
    size_ = static_cast<std::size_t>(st.st_size);
    void* map = ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
    if (map != MAP_FAILED) {
      map_ = map;
      ::close(fd);
      return;
    }
  }
  // Also the path taken when mmap fails; map_ stays null there, so bytes() returns read_.
  int err = read_all(fd, read_);
  ::close(fd);
  if (err != 0) throw Error(fmt("cannot read {}: {}", quoted(path), os_error_text(err)));
}

FileContent::~FileContent() {
  if (map_ != nullptr) ::munmap(map_, size_);
}

}  // namespace talvorine

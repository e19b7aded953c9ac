/*
 * Makes the Linux descriptors that TestInput hands to tests: an anonymous in-memory file, a packet
 * socket pair loaded with chunks, and the root directory. Each descriptor is wrapped in a
 * TestInput as soon as it exists, so a later throw closes it.
 */
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "support/test_input.h"

namespace talvorine::testing {
namespace {

[[noreturn]] void fail(const std::string& what) { throw std::runtime_error(what + ": " + std::strerror(errno)); }

void write_all(int fd, const std::string& data) {
  // Any write that does not take all of `data` in one call throws.
  if (::write(fd, data.data(), data.size()) != static_cast<ssize_t>(data.size())) fail("write");
}

}  // namespace

// An in-memory file.
TestInput TestInput::file(const std::string& data) {
  const int fd = ::memfd_create("input", MFD_CLOEXEC);
  if (fd < 0) fail("memfd_create");
  TestInput input(fd);
  write_all(fd, data);
  if (::lseek(fd, 0, SEEK_SET) != 0) fail("lseek");
  return input;
}

// A packet socket keeps the boundary of every write.
TestInput TestInput::chunks(const std::vector<std::string>& chunks) {
  int fds[2];
  if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, fds) != 0) fail("socketpair");
  TestInput reader(fds[0]);
  // Holding the writer in a TestInput closes it on return, so the reader sees end of input after
  // the queued packets.
  TestInput writer(fds[1]);
  for (const std::string& c : chunks) write_all(writer.fd(), c);
  return reader;
}

TestInput TestInput::directory() {
  const int fd = ::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) fail("open /");
  return TestInput(fd);
}

TestInput::~TestInput() {
  if (fd_ >= 0) ::close(fd_);
}

std::string open_directory_read_error() { return "Is a directory (os error 21)"; }

}  // namespace talvorine::testing

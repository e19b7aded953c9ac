#include "platform/elf_check.h"

#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/error.h"

namespace talvorine {
namespace {

// The machine the loader accepts libraries for: this program's.
#if defined(__x86_64__)
constexpr int kMachine = EM_X86_64;
#elif defined(__aarch64__)
constexpr int kMachine = EM_AARCH64;
#else
#error "elf_check.cpp: name this processor's ELF machine"
#endif
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
constexpr unsigned char kByteOrder = ELFDATA2LSB;
#else
constexpr unsigned char kByteOrder = ELFDATA2MSB;
#endif
constexpr unsigned char kClass = sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32;

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// Reads exactly `size` bytes at `offset`; false on a short read.
bool read_at(int fd, void* out, std::size_t size, std::uint64_t offset) {
  auto* p = static_cast<char*>(out);
  while (size > 0) {
    const ssize_t n = ::pread(fd, p, size, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= static_cast<std::size_t>(n);
    offset += static_cast<std::uint64_t>(n);
  }
  return true;
}

// Whether `length` bytes at `offset` lie inside a file of `size` bytes.
bool inside(std::uint64_t offset, std::uint64_t length, std::uint64_t size) {
  return offset <= size && length <= size - offset;
}

std::string truncated(const std::string& what, std::uint64_t offset, std::uint64_t length, std::uint64_t size) {
  return "truncated: " + what + " (" + std::to_string(length) + " bytes at offset " + std::to_string(offset) +
         ") runs past the end of the file (" + std::to_string(size) + " bytes)";
}

}  // namespace

std::string elf_library_problem(const std::string& path) {
  // Refused before it is opened: opening a FIFO for reading waits for a writer.
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return os_error_text(errno);
  if (!S_ISREG(st.st_mode)) return "not a regular file";
  const Fd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (fd.get() < 0) return os_error_text(errno);
  // The file may have been replaced since: what counts is the one now open.
  if (::fstat(fd.get(), &st) != 0) return os_error_text(errno);
  if (!S_ISREG(st.st_mode)) return "not a regular file";
  const auto size = static_cast<std::uint64_t>(st.st_size);

  ElfW(Ehdr) header{};
  const std::size_t head = size < sizeof header ? static_cast<std::size_t>(size) : sizeof header;
  if (!read_at(fd.get(), &header, head, 0)) return "could not be read";
  if (head < SELFMAG || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0) return "not an ELF file";
  if (head < sizeof header) return truncated("the ELF header", 0, sizeof header, size);
  if (header.e_ident[EI_CLASS] != kClass || header.e_ident[EI_DATA] != kByteOrder || header.e_machine != kMachine) {
    return "built for another kind of machine";
  }
  if (header.e_type != ET_DYN) return "not a shared library";
  if (header.e_phentsize != sizeof(ElfW(Phdr)) || header.e_phnum == 0) return "malformed program header table";

  const std::uint64_t table_size = std::uint64_t{header.e_phnum} * sizeof(ElfW(Phdr));
  if (!inside(header.e_phoff, table_size, size)) {
    return truncated("the program header table", header.e_phoff, table_size, size);
  }
  std::vector<ElfW(Phdr)> segments(header.e_phnum);
  if (!read_at(fd.get(), segments.data(), segments.size() * sizeof(ElfW(Phdr)), header.e_phoff)) {
    return "could not be read";
  }
  // Each segment's bytes in the file; one that holds none must still start
  // inside it (the loader may clear the rest of the page it starts in).
  for (std::size_t i = 0; i < segments.size(); ++i) {
    const ElfW(Phdr)& s = segments[i];
    if (!inside(s.p_offset, s.p_filesz, size)) {
      return truncated("segment " + std::to_string(i), s.p_offset, s.p_filesz, size);
    }
  }
  return {};
}

}  // namespace talvorine

/*
 * Gives the Linux answers to the operating-system questions the tests ask, each through one libc
 * or standard library call. Error messages are matched exactly, text and code together.
 */
#include <malloc.h>
#include <sched.h>
#include <sys/stat.h>
#include <time.h>

#include <cstdlib>

#include "support/test_system.h"

namespace talvorine::testing {

void set_env(const std::string& name, const std::string& value) { ::setenv(name.c_str(), value.c_str(), 1); }
void unset_env(const std::string& name) { ::unsetenv(name.c_str()); }

bool make_fifo(const std::string& path) { return ::mkfifo(path.c_str(), 0600) == 0; }

bool is_link(const std::filesystem::path& path) {
  std::error_code ec;
  // The error_code overload turns a missing path into false instead of a throw.
  return std::filesystem::is_symlink(path, ec);
}

bool is_directory_read_error(const std::string& message) { return message == "Is a directory (os error 21)"; }

bool is_closed_pipe_write_error(const std::string& message) { return message == "Broken pipe (os error 32)"; }

std::string not_unicode(const std::string& linux_bytes) { return linux_bytes; }

double thread_cpu_seconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double thread_cpu_tick_seconds() { return 1e-6; }

std::size_t processors_of_process() {
  cpu_set_t set;
  CPU_ZERO(&set);
  // A failed affinity query gives 0 rather than a count.
  if (sched_getaffinity(0, sizeof set, &set) != 0) return 0;
  return static_cast<std::size_t>(CPU_COUNT(&set));
}

void keep_freed_memory() {
  // By default glibc hands a large block back to the system when it is freed
  // and keeps a small one. Sanitizer allocators ignore this.
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  // Freed memory at the top of the heap stays mapped until it exceeds 256 MiB, so later runs reuse
  // it.
  mallopt(M_TRIM_THRESHOLD, 256 << 20);
}

}  // namespace talvorine::testing

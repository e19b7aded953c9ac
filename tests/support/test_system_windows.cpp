#include <windows.h>

#include <bit>
#include <cstdlib>

#include "support/test_system.h"

namespace talvorine::testing {

// _putenv_s changes the C runtime's copy and the process's own environment.
void set_env(const std::string& name, const std::string& value) { ::_putenv_s(name.c_str(), value.c_str()); }
void unset_env(const std::string& name) { ::_putenv_s(name.c_str(), ""); }

bool make_fifo(const std::string&) { return false; }

// The C++ library does not tell links apart on Windows; the file system does.
bool is_link(const std::filesystem::path& path) {
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

// Windows opens a directory as a file and refuses the read: ERROR_ACCESS_DENIED
// (the text is the system's own and differs between Windows and Wine).
bool is_directory_read_error(const std::string& message) { return message.ends_with(" (os error 5)"); }

// A write to a pipe whose reader has gone fails with ERROR_NO_DATA.
bool is_closed_pipe_write_error(const std::string& message) { return message.ends_with(" (os error 232)"); }

std::string not_unicode(const std::string&) { return "\xED\xA0\x80"; }

// User time only: the heap hands blocks of half a megabyte and more back to
// the system when they are freed (Wine's does), so a large input's runs would
// pay the kernel for fresh pages again and again while a small one's reuse
// warm memory; the growth tests look at the work of our own code.
double thread_cpu_seconds() {
  FILETIME created, exited, kernel, user;
  if (!::GetThreadTimes(::GetCurrentThread(), &created, &exited, &kernel, &user)) return 0;
  return static_cast<double>((static_cast<unsigned long long>(user.dwHighDateTime) << 32) | user.dwLowDateTime) *
         1e-7;  // 100 ns units
}

// A thread's processor time advances with the clock interrupt: every 15.6 ms
// on Windows, every 10 ms under Wine.
double thread_cpu_tick_seconds() { return 0.0156; }

std::size_t processors_of_process() {
  DWORD_PTR process_mask = 0;
  DWORD_PTR system_mask = 0;
  if (!::GetProcessAffinityMask(::GetCurrentProcess(), &process_mask, &system_mask)) return 0;
  return static_cast<std::size_t>(std::popcount(static_cast<unsigned long long>(process_mask)));
}

// Nothing to set: the kernel's share of the time is not counted (thread_cpu_seconds).
void keep_freed_memory() {}

}  // namespace talvorine::testing

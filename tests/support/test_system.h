// What the tests need of the operating system they run on, where Linux and
// Windows differ (test_system_linux.cpp, test_system_windows.cpp).
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace talvorine::testing {

#ifdef _WIN32
inline constexpr bool kOnWindows = true;
#else
inline constexpr bool kOnWindows = false;
#endif

// Skips the rest of a test on Windows, printing why.
#define TALVORINE_SKIP_ON_WINDOWS(reason) \
  if (::talvorine::testing::kOnWindows) GTEST_SKIP() << (reason)

// Sets or removes a variable of this process's environment.
void set_env(const std::string& name, const std::string& value);
void unset_env(const std::string& name);

// Makes a named pipe (FIFO) at `path`; false where the system has none (Windows).
bool make_fifo(const std::string& path);

// The logical processors this process may run on.
std::size_t processors_of_process();

// Whether `path` is a link to somewhere else: a symbolic link, or on Windows
// any reparse point (as Wine shows the links of its profile folders).
bool is_link(const std::filesystem::path& path);

// Whether `message` is the system's error for reading a directory as a file.
bool is_directory_read_error(const std::string& message);

// Whether `message` is the system's error for writing to a pipe that has no reader.
bool is_closed_pipe_write_error(const std::string& message);

// Text that is not Unicode, as this system's command line can carry it: on
// Linux `linux_bytes` unchanged; on Windows, whose command line is UTF-16, an
// unpaired surrogate, written as its generalized UTF-8 bytes ED A0 80 that
// run() passes on as U+D800.
std::string not_unicode(const std::string& linux_bytes);

// The processor time this thread has used, in seconds (on Windows the time in
// user mode only, test_system_windows.cpp says why).
double thread_cpu_seconds();

// How far apart the readings of thread_cpu_seconds() may lie: a timed
// stretch of work should last many times this.
double thread_cpu_tick_seconds();

// Lets the allocator keep freed blocks up to 32 MiB, so that repeated runs reuse warm pages.
void keep_freed_memory();

}  // namespace talvorine::testing

// A field of /proc/self/status, for tests and benchmarks that watch the
// process's memory (header-only, so benchmarks can use it too).
#pragma once

#include <cstddef>
#include <fstream>
#include <string>
#include <string_view>

namespace talvorine::testing {

// The value of a field such as "VmHWM:" (peak resident memory) or "VmPeak:"
// (peak address space), in KiB; 0 when the field is missing.
inline std::size_t proc_status_kib(std::string_view field) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with(field)) return std::stoul(line.substr(field.size()));
  }
  return 0;
}

}  // namespace talvorine::testing

/*
 * Linux forms of the process functions. Arguments and environment values pass through as raw
 * bytes, and the processor count follows this process's affinity mask.
 */
#include "platform/process.h"

#include <sched.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <thread>

namespace talvorine {

std::vector<std::string> command_line(int argc, char** argv) { return std::vector<std::string>(argv, argv + argc); }

std::optional<std::string> environment_value(const char* name) {
  const char* v = std::getenv(name);
  if (v == nullptr) return std::nullopt;
  return std::string(v);
}

void prepare_standard_streams() { std::signal(SIGPIPE, SIG_IGN); }

std::size_t processors_for_process() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    const int n = CPU_COUNT(&set);
    if (n > 0) return static_cast<std::size_t>(n);
  }
  // If the affinity mask cannot be read, or is empty, this falls back to hardware_concurrency.
  // That may report 0, hence the floor of 1.
  return std::max<std::size_t>(std::thread::hardware_concurrency(), 1);
}

void abort_process() { std::abort(); }

}  // namespace talvorine

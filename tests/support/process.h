// Runs the built binary as a child process and captures what it did.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace talvorine::testing {

struct RunOptions {
  std::vector<std::string> args;                          // after the program name
  std::map<std::string, std::optional<std::string>> env;  // nullopt removes a variable
  bool clear_colour_env = true;                           // drop CLICOLOR, CLICOLOR_FORCE, NO_COLOR unless set in env
  std::string stdin_data;
  std::string stdin_path;  // when set, standard input is this file or directory instead of stdin_data
  bool close_stdout_early = false;  // stdout has no reader from the start
  bool stdout_is_terminal = false;  // stdout is a terminal (see harness_supports_terminal)
  std::string program = TALVORINE_BIN;
  std::string cwd;  // the child's working directory; empty: this process's
  int timeout_ms = 60000;
  // 0: none. Linux limits the address space (RLIMIT_AS), Windows the memory the
  // process commits (a job object's limit; see memory_limit_unsupported_reason).
  std::size_t memory_limit_bytes = 0;
};

struct RunResult {
  std::string out;
  std::string err;
  int exit_code = -1;   // when it exited normally
  int term_signal = 0;  // when a signal ended it (never on Windows, which has none)
  bool timed_out = false;  // the harness ended it at timeout_ms
  bool exited() const { return term_signal == 0; }
};

// Whether it ended through abort(): SIGABRT on Linux, exit status 3 on Windows.
bool aborted(const RunResult& r);

// Why run() cannot give the child a terminal as stdout on this system; empty
// when it can. A test that needs one skips with this reason.
std::string terminal_unsupported_reason();
inline bool harness_supports_terminal() { return terminal_unsupported_reason().empty(); }

// Why memory_limit_bytes is not enforced here; empty when it is.
std::string memory_limit_unsupported_reason();

// Throws std::runtime_error when the system fails to start it, or when asked
// for what this system cannot do.
RunResult run(const RunOptions& options);
inline RunResult run(std::vector<std::string> args) {
  RunOptions o;
  o.args = std::move(args);
  return run(o);
}

std::string read_file(const std::string& path);

}  // namespace talvorine::testing

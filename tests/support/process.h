// Runs the built binary as a child process and captures what it did.
#pragma once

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
  bool close_stdout_early = false;  // stdout has no reader from the start
  bool stdout_is_terminal = false;  // stdout is a pseudo-terminal
  std::string program = TALVORINE_BIN;
  std::string cwd;  // the child's working directory; empty: this process's
  int timeout_ms = 60000;
};

struct RunResult {
  std::string out;
  std::string err;
  int exit_code = -1;   // when it exited normally
  int term_signal = 0;  // when a signal ended it
  bool exited() const { return term_signal == 0; }
};

RunResult run(const RunOptions& options);
inline RunResult run(std::vector<std::string> args) {
  RunOptions o;
  o.args = std::move(args);
  return run(o);
}

std::string read_file(const std::string& path);

}  // namespace talvorine::testing

/*
 * Runs a program for a test on Linux with fork and execve. Standard input and standard error are
 * pipes, and standard output is a pipe or, when asked for, a pseudo-terminal. The parent then
 * polls in one loop, feeding stdin_data and collecting both outputs until both close or the
 * timeout kills the child. After that, waitpid's status becomes exit_code or term_signal. Terminal
 * output has its "\r\n" pairs folded back to "\n".
 */
#include "support/process.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <stdexcept>

#include "support/child_environment.h"

extern char** environ;

namespace talvorine::testing {
namespace {

std::vector<std::string> build_env(const RunOptions& o) {
  std::vector<std::string> current;
  // This copies the process's own environment, with names treated as case-sensitive.
  for (char** e = environ; *e; ++e) current.emplace_back(*e);
  return child_environment(current, o, false);
}

// OR-ing in the flag keeps the descriptor's other status flags.
void set_nonblock(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK); }

}  // namespace

bool aborted(const RunResult& r) { return r.term_signal == SIGABRT; }

std::string terminal_unsupported_reason() { return {}; }

std::string memory_limit_unsupported_reason() { return {}; }

RunResult run(const RunOptions& o) {
  int in_pipe[2], out_pipe[2] = {-1, -1}, err_pipe[2];
  int pty_master = -1, pty_slave = -1;
  // O_CLOEXEC keeps the parent's ends out of the executed program; dup2 onto 0, 1 and 2 clears the
  // flag on those copies, so the child keeps them.
  if (pipe2(in_pipe, O_CLOEXEC) || pipe2(err_pipe, O_CLOEXEC)) throw std::runtime_error("pipe");
  if (o.stdout_is_terminal) {
    if (openpty(&pty_master, &pty_slave, nullptr, nullptr, nullptr)) throw std::runtime_error("openpty");
    fcntl(pty_master, F_SETFD, FD_CLOEXEC);
    fcntl(pty_slave, F_SETFD, FD_CLOEXEC);
  } else if (pipe2(out_pipe, O_CLOEXEC)) {
    throw std::runtime_error("pipe");
  }
  // The reader goes away before the child exists, so its very first write
  // already finds no reader.
  int& out_reader = o.stdout_is_terminal ? pty_master : out_pipe[0];
  if (o.close_stdout_early) {
    close(out_reader);
    out_reader = -1;
  }
  // argv and envp point into strings built before fork, so the child does no allocation between
  // fork and execve.
  std::vector<std::string> env = build_env(o);
  std::vector<char*> envp;
  for (auto& s : env) envp.push_back(s.data());
  envp.push_back(nullptr);
  std::vector<std::string> argv_s{o.program};
  argv_s.insert(argv_s.end(), o.args.begin(), o.args.end());
  std::vector<char*> argv;
  for (auto& s : argv_s) argv.push_back(s.data());
  argv.push_back(nullptr);

  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork");
  if (pid == 0) {
    // The parent ignores SIGPIPE, and an ignored disposition would survive execve. Restoring the
    // default lets a write to a closed stdout kill the program as usual.
    signal(SIGPIPE, SIG_DFL);
    dup2(in_pipe[0], 0);
    if (!o.stdin_path.empty()) {
      const int in = open(o.stdin_path.c_str(), O_RDONLY | O_CLOEXEC);
      // Exit status 126 marks a failure to set up the child, and 127 marks a failed execve.
      if (in < 0 || dup2(in, 0) < 0) _exit(126);
    }
    dup2(o.stdout_is_terminal ? pty_slave : out_pipe[1], 1);
    dup2(err_pipe[1], 2);
    if (!o.cwd.empty() && chdir(o.cwd.c_str()) != 0) _exit(126);
    if (o.memory_limit_bytes != 0) {
      // The soft and hard limits are equal, so the program cannot raise its own limit.
      const rlimit limit{o.memory_limit_bytes, o.memory_limit_bytes};
      if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(126);
    }
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  // Closing the parent's copies of the child's ends is what lets reads see end-of-file once the
  // child closes them.
  close(in_pipe[0]);
  close(err_pipe[1]);
  close(o.stdout_is_terminal ? pty_slave : out_pipe[1]);
  int out_fd = out_reader;

  RunResult r;
  // Feed stdin and drain both outputs together so that no side blocks.
  std::size_t fed = 0;
  int in_fd = in_pipe[1];
  set_nonblock(in_fd);
  // With SIGPIPE ignored, writing stdin to a child that has gone gives the error EPIPE instead of
  // killing the test process.
  signal(SIGPIPE, SIG_IGN);
  // With no data to feed, closing stdin at once gives the child end-of-file on its first read.
  if (o.stdin_data.empty()) {
    close(in_fd);
    in_fd = -1;
  }
  int err_fd = err_pipe[0];
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(o.timeout_ms);
  // The loop ends once both outputs are closed; an open stdin alone does not keep it going.
  while (out_fd >= 0 || err_fd >= 0) {
    std::vector<pollfd> fds;
    if (out_fd >= 0) fds.push_back({out_fd, POLLIN, 0});
    if (err_fd >= 0) fds.push_back({err_fd, POLLIN, 0});
    if (in_fd >= 0) fds.push_back({in_fd, POLLOUT, 0});
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // On timeout the child is killed and any output not yet read is lost; waitpid then reports
    // SIGKILL, so exited() is false.
    if (left.count() <= 0) {
      kill(pid, SIGKILL);
      r.timed_out = true;
      break;
    }
    int n = poll(fds.data(), fds.size(), static_cast<int>(left.count()));
    if (n < 0 && errno == EINTR) continue;
    for (auto& p : fds) {
      if (!p.revents) continue;
      if (p.fd == in_fd) {
        ssize_t w = write(in_fd, o.stdin_data.data() + fed, o.stdin_data.size() - fed);
        if (w > 0) fed += static_cast<std::size_t>(w);
        // A hard write error, such as EPIPE after the child closed its stdin, gives up on the rest
        // of the data.
        if (w < 0 && errno != EAGAIN) fed = o.stdin_data.size();
        if (fed == o.stdin_data.size()) {
          close(in_fd);
          in_fd = -1;
        }
        continue;
      }
      char buf[65536];
      ssize_t got = read(p.fd, buf, sizeof buf);
      if (got > 0) {
        (p.fd == out_fd ? r.out : r.err).append(buf, static_cast<std::size_t>(got));
      } else if (got == 0 || (errno != EAGAIN && errno != EINTR)) {
        // A pseudo-terminal reports EIO once the child side is closed.
        close(p.fd);
        if (p.fd == out_fd)
          out_fd = -1;
        else
          err_fd = -1;
      }
    }
  }
  if (in_fd >= 0) close(in_fd);
  if (out_fd >= 0) close(out_fd);
  if (err_fd >= 0) close(err_fd);
  int status = 0;
  // waitpid is retried when a signal interrupts it.
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // A child ended by a signal keeps exit_code at -1.
  if (WIFEXITED(status)) {
    r.exit_code = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    r.term_signal = WTERMSIG(status);
  }
  if (o.stdout_is_terminal) {
    // Terminals turn "\n" into "\r\n" on output; give the test the program's bytes.
    std::string plain;
    // Only a "\r" directly before "\n" is dropped, so "a\r\nb\r" becomes "a\nb\r".
    for (std::size_t i = 0; i < r.out.size(); ++i) {
      if (r.out[i] == '\r' && i + 1 < r.out.size() && r.out[i + 1] == '\n') continue;
      plain += r.out[i];
    }
    r.out = plain;
  }
  return r;
}

}  // namespace talvorine::testing

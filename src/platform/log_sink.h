// Where a component that does not own the console sends its progress and
// warning lines: model loaders, the web page scraper, the outlier scanner and
// the generation task. The caller decides where the lines go; the program
// passes console_log_sink(), a test one that records them.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <utility>

namespace talvorine {

enum class LogLevel : std::uint8_t {
  Info,     // progress and notices (the console writes them to standard output)
  Warning,  // failures the component absorbed (the console writes them to standard error)
};

class LogSink {
 public:
  // Called with one whole line, without its line end, possibly from a
  // runtime worker thread.
  using Write = std::function<void(LogLevel, std::string_view line)>;

  // Drops every line.
  LogSink() = default;
  explicit LogSink(Write write) : write_(std::move(write)) {}

  void info(std::string_view line) const { emit(LogLevel::Info, line); }
  void warning(std::string_view line) const { emit(LogLevel::Warning, line); }

 private:
  void emit(LogLevel level, std::string_view line) const {
    if (write_) write_(level, line);
  }

  Write write_;
};

// Info lines to standard output, warnings to standard error, one whole line
// per call (see platform/console.h).
LogSink console_log_sink();

}  // namespace talvorine

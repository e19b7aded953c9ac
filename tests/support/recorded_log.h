// A log sink for tests: keeps every line, by level, in the order written.
#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "platform/log_sink.h"

namespace talvorine::testing {

class RecordedLog {
 public:
  // A sink writing here; copies (also those held by running tasks) share the record.
  LogSink sink() const {
    return LogSink([state = state_](LogLevel level, std::string_view line) {
      const std::lock_guard<std::mutex> lock(state->mutex);
      (level == LogLevel::Info ? state->info : state->warnings).append(line).append("\n");
    });
  }
  // The lines of each level, each ended by "\n", as the console would show them.
  std::string info() const { return read(&State::info); }
  std::string warnings() const { return read(&State::warnings); }

 private:
  struct State {
    std::mutex mutex;
    std::string info;
    std::string warnings;
  };
  std::string read(std::string State::*member) const {
    const std::lock_guard<std::mutex> lock(state_->mutex);
    return (*state_).*member;
  }
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace talvorine::testing

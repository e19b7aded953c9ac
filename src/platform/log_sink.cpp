/*
 * Builds the program's log sink: Info lines go to println and every other level to eprintln.
 */
#include "platform/log_sink.h"

#include "platform/console.h"

namespace talvorine {

LogSink console_log_sink() {
  return LogSink([](LogLevel level, std::string_view line) {
    if (level == LogLevel::Info) {
      println(line);
    } else {
      eprintln(line);
    }
  });
}

}  // namespace talvorine

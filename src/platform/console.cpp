/*
 * Writes whole lines and raw bytes to the standard streams, and decides once whether styled text
 * gets terminal colour codes. Each stream has its own mutex, so writes to one stream from
 * different threads never interleave. Every writer except try_write_stdout turns a write error
 * into a panic. render_styled consults colour_enabled, whose answer is taken from the environment
 * at first use and then cached.
 */
#include "platform/console.h"

#include <cstring>
#include <mutex>
#include <optional>
#include <string>

#include "platform/error.h"
#include "platform/process.h"
#include "platform/std_streams.h"
#include "platform/text.h"

namespace talvorine {
namespace {

// A function-local static is created on first use, and that creation is thread-safe.
std::mutex& stdout_lock() {
  static std::mutex m;
  return m;
}
std::mutex& stderr_lock() {
  static std::mutex m;
  return m;
}

void write_all(StdStream stream, const char* name, std::string_view bytes) {
  // A nonzero return is the system's error number, which goes into the panic message together with
  // the stream's name.
  if (int err = write_std_stream(stream, bytes)) {
    panic(std::string("failed printing to ") + name + ": " + os_error_text(err));
  }
}

void write_line(StdStream stream, const char* name, std::mutex& lock, std::string_view line) {
  // The buffer is built before locking, so allocation happens outside the lock and the line with
  // its end goes out in one write.
  std::string buf;
  buf.reserve(line.size() + 1);
  buf.append(line);
  buf += '\n';
  std::lock_guard guard(lock);
  write_all(stream, name, buf);
}

// A variable whose value is not valid UTF-8 counts as unset.
std::optional<std::string> env_text(const char* name) {
  std::optional<std::string> v = environment_value(name);
  if (v && !is_valid_utf8(*v)) v.reset();
  return v;
}

// The pointer is valid only while the optional it came from lives.
const char* or_null(const std::optional<std::string>& v) { return v ? v->c_str() : nullptr; }

}  // namespace

void println(std::string_view line) { write_line(StdStream::Out, "stdout", stdout_lock(), line); }
void eprintln(std::string_view line) { write_line(StdStream::Err, "stderr", stderr_lock(), line); }

void write_stdout(std::string_view bytes) {
  std::lock_guard guard(stdout_lock());
  write_all(StdStream::Out, "stdout", bytes);
}
int try_write_stdout(std::string_view bytes) {
  std::lock_guard guard(stdout_lock());
  return write_std_stream(StdStream::Out, bytes);
}
void write_stderr(std::string_view bytes) {
  std::lock_guard guard(stderr_lock());
  write_all(StdStream::Err, "stderr", bytes);
}

bool decide_colour(const char* clicolor_force, const char* no_color, const char* clicolor, bool stdout_is_terminal) {
  // Any value other than "0" forces colour, including an empty one. So CLICOLOR_FORCE="0" falls
  // through to the later rules.
  if (clicolor_force && std::strcmp(clicolor_force, "0") != 0) return true;
  // NO_COLOR counts when merely present, even if empty.
  if (no_color) return false;
  if (clicolor && std::strcmp(clicolor, "0") == 0) return false;
  return stdout_is_terminal;
}

bool colour_enabled() {
  // The lambda runs once, so environment changes after the first call have no effect.
  static const bool on = [] {
    const auto force = env_text("CLICOLOR_FORCE");
    const auto no_color = env_text("NO_COLOR");
    const auto clicolor = env_text("CLICOLOR");
    return decide_colour(or_null(force), or_null(no_color), or_null(clicolor), stdout_is_terminal());
  }();
  return on;
}

std::string render_styled(const Styled& s) {
  // Text goes out unchanged when colour is off or there is nothing to style.
  if (!colour_enabled() || (s.color == Color::None && !s.bold)) return std::string(s.text);
  // Bold red renders as ESC[1;31m, then the text, then ESC[0m; bold alone gives ESC[1m, and green
  // alone gives ESC[32m.
  std::string out = "\x1b[";
  bool first = true;
  if (s.bold) {
    out += '1';
    first = false;
  }
  const char* code = nullptr;
  switch (s.color) {
    case Color::None:
      break;
    case Color::Red:
      code = "31";
      break;
    case Color::Green:
      code = "32";
      break;
    case Color::Yellow:
      code = "33";
      break;
    case Color::Magenta:
      code = "35";
      break;
    case Color::Cyan:
      code = "36";
      break;
  }
  if (code) {
    if (!first) out += ';';
    out += code;
  }
  out += 'm';
  out += s.text;
  // The reset after the text keeps the style from leaking into later output.
  out += "\x1b[0m";
  return out;
}

}  // namespace talvorine

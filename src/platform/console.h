// Line-oriented console output. Each call writes one whole line (a line end
// is appended) under a process-wide lock; a failed write panics with
// "failed printing to stdout: <error>".
#pragma once

#include <string_view>

#include "platform/format.h"

namespace talvorine {

void println(std::string_view line);
void eprintln(std::string_view line);

template <class... A>
void printfmt(std::string_view tmpl, const A&... args) {
  println(fmt(tmpl, args...));
}
template <class... A>
void eprintfmt(std::string_view tmpl, const A&... args) {
  eprintln(fmt(tmpl, args...));
}

// Raw write of bytes, no line end added (the MCP server frames its own lines).
void write_stdout(std::string_view bytes);
// The same, but a failed write is handed back as the system's error number
// (0 when all bytes were written) instead of ending the process.
int try_write_stdout(std::string_view bytes);
void write_stderr(std::string_view bytes);

// The colour decision, taken once per process at its first use:
// CLICOLOR_FORCE (not "0") forces colour; else NO_COLOR (any value) disables
// it; else CLICOLOR="0" disables it; else colour iff stdout is a terminal.
bool colour_enabled();

// The decision rule itself, for a given environment and terminal state.
// A variable is absent when its pointer is null (or not valid UTF-8).
bool decide_colour(const char* clicolor_force, const char* no_color, const char* clicolor, bool stdout_is_terminal);

}  // namespace talvorine

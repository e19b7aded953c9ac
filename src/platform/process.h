// The running process as the operating system presents it: its command line,
// its standard streams, its processors and its abnormal end.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace talvorine {

// The command line as UTF-8 texts, the program first; `argc` and `argv` are
// main's. Windows reads its wide command line instead (split by the system's
// rules) and names the program by its executable's file name, extension
// included, whatever was typed. Text that is not valid Unicode stays invalid
// UTF-8, for the command-line parser to refuse.
std::vector<std::string> command_line(int argc, char** argv);

// The value of environment variable `name`, or nothing when it is unset.
// Windows keeps its environment as UTF-16 and gives it here as UTF-8, so a
// value that is not valid Unicode stays invalid UTF-8, as on Linux.
std::optional<std::string> environment_value(const char* name);

// Sets the standard streams up before anything is written: a write to a
// closed pipe fails with an error instead of ending the process with a
// signal; on Windows the streams pass bytes unchanged (no CR added or
// removed) and a console interprets colour sequences, and DLLs are looked
// for only in the program's folder and the system's from here on.
void prepare_standard_streams();

// The logical processors this process may run on, at least 1.
std::size_t processors_for_process();

// Ends the process at once with the platform's abnormal status (SIGABRT;
// on Windows exit status 3): no unwinding, no flushing, no exit handlers.
[[noreturn]] void abort_process();

}  // namespace talvorine

#include "platform/process.h"

#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <bit>
#include <cstdio>
#include <cstdlib>

#include "platform/win32.h"

namespace talvorine {
namespace {

// The file name of the running executable, extension included.
std::string executable_file_name() {
  const std::wstring path = executable_path();
  return utf8_from_wide(path.substr(path.find_last_of(L"\\/") + 1));
}

}  // namespace

std::vector<std::string> command_line(int argc, char** argv) {
  int count = 0;
  LPWSTR* wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (wide == nullptr) return std::vector<std::string>(argv, argv + argc);
  std::vector<std::string> args;
  args.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) args.push_back(utf8_from_wide(wide[i]));
  ::LocalFree(wide);
  std::string program = executable_file_name();
  if (args.empty()) args.emplace_back();
  if (!program.empty()) args[0] = std::move(program);
  return args;
}

// Read from the process's own environment block: the C runtime's narrow copy
// converts through the ANSI code page and loses what it cannot hold.
std::optional<std::string> environment_value(const char* name) {
  const std::wstring wide_name = wide_from_utf8(name);
  std::wstring value(64, L'\0');
  for (;;) {
    ::SetLastError(ERROR_SUCCESS);
    const DWORD n = ::GetEnvironmentVariableW(wide_name.c_str(), value.data(), static_cast<DWORD>(value.size()));
    if (n == 0) {
      if (::GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
      return std::string();
    }
    if (n < value.size()) {
      value.resize(n);
      return utf8_from_wide(value);
    }
    value.resize(n);  // n counts the terminating null when the buffer was short
  }
}

void prepare_standard_streams() {
  // A missing library is reported to the program, not in a dialog box.
  ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  // Every DLL loaded from here on, and every DLL that one imports or loads
  // itself, comes from the program's folder or the system's: never from the
  // working directory or PATH.
  ::SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
  // The program writes through the system's handles; the C runtime's own
  // streams, should anything use them, pass bytes unchanged too.
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  HANDLE out = ::GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  if (::GetConsoleMode(out, &mode)) ::SetConsoleMode(out, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
}

std::size_t processors_for_process() {
  DWORD_PTR process_mask = 0;
  DWORD_PTR system_mask = 0;
  if (::GetProcessAffinityMask(::GetCurrentProcess(), &process_mask, &system_mask) && process_mask != 0) {
    return static_cast<std::size_t>(std::popcount(static_cast<unsigned long long>(process_mask)));
  }
  const DWORD all = ::GetActiveProcessorCount(ALL_PROCESSOR_GROUPS);
  return all > 0 ? all : 1;
}

void abort_process() {
  ::TerminateProcess(::GetCurrentProcess(), 3);
  std::_Exit(3);  // not reached
}

}  // namespace talvorine

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cwchar>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/win32.h"
#include "support/child_environment.h"
#include "support/process.h"

namespace talvorine::testing {
namespace {

// Closes a handle once.
struct Handle {
  HANDLE h = nullptr;
  Handle() = default;
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  ~Handle() { reset(); }
  void reset() {
    if (h != nullptr && h != INVALID_HANDLE_VALUE) CloseHandle(h);
    h = nullptr;
  }
};

[[noreturn]] void fail(const std::string& what, DWORD error = GetLastError()) {
  throw std::runtime_error(what + " failed (Windows error " + std::to_string(error) + ")");
}

// An anonymous pipe whose child end alone is inherited.
void make_pipe(Handle& read, Handle& write, bool child_reads) {
  SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
  if (!CreatePipe(&read.h, &write.h, &sa, 0)) fail("CreatePipe");
  if (!SetHandleInformation(child_reads ? write.h : read.h, HANDLE_FLAG_INHERIT, 0)) fail("SetHandleInformation");
}

// One argument as the C runtime's parser (CommandLineToArgvW) reads it back:
// quoted when it holds blanks or quotes, with each run of backslashes before
// a quote doubled.
void append_quoted(std::wstring& line, const std::wstring& arg) {
  if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
    line += arg;
    return;
  }
  line += L'"';
  std::size_t backslashes = 0;
  for (wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    line.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    backslashes = 0;
    line += c;
  }
  line.append(2 * backslashes, L'\\');
  line += L'"';
}

// `text` as UTF-16, with each generalized UTF-8 surrogate (ED A0..BF 80..BF,
// see not_unicode) made the unpaired surrogate it stands for.
std::wstring wide_from_wtf8(const std::string& text) {
  std::wstring out;
  std::size_t done = 0;
  for (std::size_t at = text.find('\xED'); at != std::string::npos && at + 2 < text.size();
       at = text.find('\xED', at + 1)) {
    const auto b1 = static_cast<unsigned char>(text[at + 1]), b2 = static_cast<unsigned char>(text[at + 2]);
    if (b1 < 0xA0 || b1 > 0xBF || b2 < 0x80 || b2 > 0xBF) continue;
    out += wide_from_utf8(std::string_view(text).substr(done, at - done));
    out += static_cast<wchar_t>(0xD000 | ((b1 & 0x3F) << 6) | (b2 & 0x3F));
    done = at + 3;
  }
  return out + wide_from_utf8(std::string_view(text).substr(done));
}

std::wstring command_line(const RunOptions& o) {
  // The program's name ends at its closing quote, with no escapes: a path
  // holds no quotes.
  std::wstring line = L"\"" + wide_from_utf8(o.program) + L"\"";
  for (const std::string& a : o.args) {
    line += L' ';
    append_quoted(line, wide_from_wtf8(a));
  }
  return line;
}

bool under_wine() {
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

// The block CreateProcessW takes with CREATE_UNICODE_ENVIRONMENT: "NAME=value\0" each, then "\0".
std::wstring environment_block(const RunOptions& o) {
  std::vector<std::string> current;
  if (wchar_t* block = GetEnvironmentStringsW()) {
    for (const wchar_t* p = block; *p; p += wcslen(p) + 1) current.push_back(utf8_from_wide(p));
    FreeEnvironmentStringsW(block);
  }
  // Wine writes its own messages to the standard error that this process got
  // from its starter (the test's log), never to the child's: its errors stay
  // on, so that a child that Wine cannot start, or one that ends early,
  // leaves Wine's word on why beside the failure. (A test's own value wins.)
  if (under_wine()) current.push_back("WINEDEBUG=-all,err+all");
  std::wstring out;
  for (const std::string& kv : child_environment(current, o, true)) {
    out += wide_from_wtf8(kv);
    out += L'\0';
  }
  out += L'\0';
  return out;
}

// Reads `from` until the writer side is gone.
void drain(HANDLE from, std::string& into) {
  char buf[65536];
  DWORD got = 0;
  while (ReadFile(from, buf, sizeof buf, &got, nullptr) && got > 0) into.append(buf, got);
}

// Writes `data`, then closes `to`; stops early once the reader is gone.
void feed(Handle& to, const std::string& data) {
  std::size_t fed = 0;
  while (fed < data.size()) {
    DWORD wrote = 0;
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(data.size() - fed, 1u << 20));
    if (!WriteFile(to.h, data.data() + fed, chunk, &wrote, nullptr)) break;
    fed += wrote;
  }
  to.reset();
}

}  // namespace

// abort() in the C runtime ends the process with status 3.
bool aborted(const RunResult& r) { return r.exit_code == 3; }

std::string terminal_unsupported_reason() {
  return "Windows has no pseudo-terminal that hands back the program's own bytes: a pseudo console "
         "re-renders what the program writes as its own screen updates";
}

std::string memory_limit_unsupported_reason() {
  // Wine (8.0) takes a job object's memory limit and lets the process commit past it.
  return under_wine() ? "Wine does not enforce a job object's memory limit" : "";
}

RunResult run(const RunOptions& o) {
  if (o.stdout_is_terminal) throw std::runtime_error(terminal_unsupported_reason());
  Handle in_read, in_write, out_read, out_write, err_read, err_write;
  if (o.stdin_path.empty()) {
    make_pipe(in_read, in_write, true);
  } else {
    // Backup semantics open a directory too.
    SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
    in_read.h = CreateFileW(wide_from_utf8(o.stdin_path).c_str(), GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &sa, OPEN_EXISTING,
                            FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (in_read.h == INVALID_HANDLE_VALUE) fail("opening " + o.stdin_path);
  }
  make_pipe(out_read, out_write, false);
  make_pipe(err_read, err_write, false);
  // The reader goes away before the child exists, so its very first write
  // already finds no reader (ERROR_NO_DATA).
  if (o.close_stdout_early) out_read.reset();

  // Only these three handles reach the child, even while other threads of
  // this process start children of their own.
  HANDLE inherited[] = {in_read.h, out_write.h, err_write.h};
  SIZE_T list_size = 0;
  InitializeProcThreadAttributeList(nullptr, 1, 0, &list_size);
  std::vector<char> list_storage(list_size);
  auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(list_storage.data());
  if (!InitializeProcThreadAttributeList(list, 1, 0, &list_size)) fail("InitializeProcThreadAttributeList");
  struct ListGuard {
    LPPROC_THREAD_ATTRIBUTE_LIST l;
    ~ListGuard() { DeleteProcThreadAttributeList(l); }
  } list_guard{list};
  if (!UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited, sizeof inherited, nullptr,
                                 nullptr)) {
    fail("UpdateProcThreadAttribute");
  }

  STARTUPINFOEXW si{};
  si.StartupInfo.cb = sizeof si;
  si.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  si.StartupInfo.hStdInput = in_read.h;
  si.StartupInfo.hStdOutput = out_write.h;
  si.StartupInfo.hStdError = err_write.h;
  si.lpAttributeList = list;
  std::wstring line = command_line(o);
  std::wstring env = environment_block(o);
  std::wstring cwd = wide_from_utf8(o.cwd);
  // A job holds the child and whatever it starts: the memory limit applies to
  // each, a timeout ends them all, and none outlives run().
  Handle job;
  job.h = CreateJobObjectW(nullptr, nullptr);
  if (job.h == nullptr) fail("CreateJobObjectW");
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  if (o.memory_limit_bytes != 0) {
    limits.BasicLimitInformation.LimitFlags |= JOB_OBJECT_LIMIT_PROCESS_MEMORY;
    limits.ProcessMemoryLimit = o.memory_limit_bytes;
  }
  if (!SetInformationJobObject(job.h, JobObjectExtendedLimitInformation, &limits, sizeof limits)) {
    fail("SetInformationJobObject");
  }
  PROCESS_INFORMATION pi{};
  // No console: the child's standard handles are the pipes alone. It starts
  // once it is in the job.
  const auto start = [&] {
    return CreateProcessW(
        nullptr, line.data(), nullptr, nullptr, TRUE,
        CREATE_UNICODE_ENVIRONMENT | CREATE_NO_WINDOW | CREATE_SUSPENDED | EXTENDED_STARTUPINFO_PRESENT, env.data(),
        cwd.empty() ? nullptr : cwd.c_str(), &si.StartupInfo, &pi);
  };
  // Wine answers ERROR_INTERNAL_ERROR when the new process ended before it
  // had finished starting, before any of the program ran (a process whose
  // connection to the Wine server closes ends at once, silently, with status
  // 0); now and then it does on a busy machine. Only that failure is tried
  // again, a few times, and each time said on standard error.
  constexpr int kStarts = 5;
  for (int attempt = 1; !start(); ++attempt) {
    const DWORD error = GetLastError();
    if (error != ERROR_INTERNAL_ERROR || attempt == kStarts) fail("starting " + o.program, error);
    std::fprintf(
        stderr,
        "note: starting %s failed (Windows error %lu: the new process ended before it ran); start %d of %d next\n",
        o.program.c_str(), static_cast<unsigned long>(error), attempt + 1, kStarts);
    std::this_thread::sleep_for(std::chrono::milliseconds(100 << attempt));
  }
  Handle process, thread;
  process.h = pi.hProcess;
  thread.h = pi.hThread;
  if (!AssignProcessToJobObject(job.h, process.h)) {
    const DWORD error = GetLastError();
    TerminateProcess(process.h, 1);
    fail("AssignProcessToJobObject", error);
  }
  ResumeThread(thread.h);
  in_read.reset();
  out_write.reset();
  err_write.reset();

  // Feed stdin and drain both outputs together so that no side blocks.
  RunResult r;
  std::thread writer(feed, std::ref(in_write), std::cref(o.stdin_data));
  std::thread out_reader;
  if (out_read.h != nullptr) out_reader = std::thread(drain, out_read.h, std::ref(r.out));
  std::thread err_reader(drain, err_read.h, std::ref(r.err));
  if (WaitForSingleObject(process.h, static_cast<DWORD>(o.timeout_ms)) != WAIT_OBJECT_0) {
    TerminateJobObject(job.h, 1);
    WaitForSingleObject(process.h, INFINITE);
    r.timed_out = true;
  }
  // Whatever the child started and left running ends with it: a process
  // still holding the child's pipes would keep the readers waiting for good.
  // (Under Wine, the child's first window starts the desktop process, which
  // gets the child's standard error.)
  TerminateJobObject(job.h, 1);
  writer.join();
  if (out_reader.joinable()) out_reader.join();
  err_reader.join();
  DWORD code = 0;
  GetExitCodeProcess(process.h, &code);
  r.exit_code = static_cast<int>(code);
  return r;
}

}  // namespace talvorine::testing

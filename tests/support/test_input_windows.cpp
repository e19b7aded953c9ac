#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <atomic>
#include <filesystem>
#include <stdexcept>

#include "platform/error.h"
#include "support/test_input.h"

namespace talvorine::testing {
namespace {

[[noreturn]] void fail(const std::string& what) {
  throw std::runtime_error(what + ": " + os_error_text(static_cast<int>(::GetLastError())));
}

// Closes a handle that no descriptor has taken over.
struct HandleGuard {
  HANDLE h;
  ~HandleGuard() {
    if (h != INVALID_HANDLE_VALUE) ::CloseHandle(h);
  }
};

// A descriptor that owns `guard`'s handle from here on.
int descriptor_of(HandleGuard& guard) {
  const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(guard.h), _O_RDONLY | _O_BINARY);
  if (fd < 0) throw std::runtime_error("_open_osfhandle failed");
  guard.h = INVALID_HANDLE_VALUE;
  return fd;
}

// A name no other input of this or another process has.
std::wstring unique_name() {
  static std::atomic<unsigned> count{0};
  return L"talvorine-input-" + std::to_wstring(::GetCurrentProcessId()) + L"-" + std::to_wstring(count++);
}

void write_all(HANDLE h, const std::string& data) {
  DWORD written = 0;
  if (!::WriteFile(h, data.data(), static_cast<DWORD>(data.size()), &written, nullptr) || written != data.size())
    fail("WriteFile");
}

}  // namespace

// A temporary file the system deletes when its last handle closes.
TestInput TestInput::file(const std::string& data) {
  HandleGuard file{::CreateFileW((std::filesystem::temp_directory_path() / unique_name()).c_str(),
                                 GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                 FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr)};
  if (file.h == INVALID_HANDLE_VALUE) fail("CreateFileW");
  write_all(file.h, data);
  if (::SetFilePointer(file.h, 0, nullptr, FILE_BEGIN) != 0) fail("SetFilePointer");
  return TestInput(descriptor_of(file));
}

// A message-mode pipe: each write is a message, and a read returns at most
// one. Its buffer holds every chunk, so that all are written before the first
// read; closing the writer then ends the input.
TestInput TestInput::chunks(const std::vector<std::string>& chunks) {
  const std::wstring name = L"\\\\.\\pipe\\" + unique_name();
  HandleGuard reader{::CreateNamedPipeW(name.c_str(), PIPE_ACCESS_INBOUND,
                                        PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_WAIT, 1, 0, 1 << 16, 0,
                                        nullptr)};
  if (reader.h == INVALID_HANDLE_VALUE) fail("CreateNamedPipeW");
  {
    HandleGuard writer{::CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr)};
    if (writer.h == INVALID_HANDLE_VALUE) fail("CreateFileW");
    for (const std::string& c : chunks) write_all(writer.h, c);
  }
  return TestInput(descriptor_of(reader));
}

// Windows opens a directory only with backup semantics; reading it fails.
TestInput TestInput::directory() {
  HandleGuard dir{::CreateFileW(std::filesystem::temp_directory_path().c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS, nullptr)};
  if (dir.h == INVALID_HANDLE_VALUE) fail("CreateFileW");
  return TestInput(descriptor_of(dir));
}

TestInput::~TestInput() {
  if (fd_ >= 0) ::_close(fd_);
}

// Windows and Wine alike refuse the read with ERROR_INVALID_FUNCTION.
std::string open_directory_read_error() { return os_error_text(ERROR_INVALID_FUNCTION); }

}  // namespace talvorine::testing

// Files and input streams read with the operating system's own calls. A
// failure is reported with the system's error text (os_error_text).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace talvorine {

// Reads up to `size` bytes from descriptor `fd` (kStdinDescriptor, or an open
// file's), retrying interrupted reads: the number read, 0 at the end of input.
// Throws Error with the system's error text.
std::size_t read_descriptor(int fd, void* buf, std::size_t size);

// A file opened for reading.
class InputFile {
 public:
  // Opens `path` (UTF-8); throws Error with the system's error text.
  explicit InputFile(const std::string& path);
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  // The size of a regular file; none for other kinds (a directory, a pipe).
  std::optional<std::size_t> regular_size() const;
  // Reads up to `size` bytes: the number read, 0 at the end of the file.
  // Throws Error with the system's error text.
  std::size_t read_some(void* buf, std::size_t size);

 private:
  std::intptr_t handle_;  // the descriptor, or the Windows handle
};

// The whole content of a file: mapped read-only when it is a non-empty
// regular file (nothing is copied), read into memory otherwise. Throws Error
// "cannot open \"<path>\": <system error>" or "cannot read ...".
class FileContent {
 public:
  explicit FileContent(const std::string& path);
  ~FileContent();
  FileContent(const FileContent&) = delete;
  FileContent& operator=(const FileContent&) = delete;

  std::string_view bytes() const {
    return map_ != nullptr ? std::string_view(static_cast<const char*>(map_), size_) : std::string_view(read_);
  }

 private:
  void* map_ = nullptr;
  std::size_t size_ = 0;
  std::string read_;
};

}  // namespace talvorine

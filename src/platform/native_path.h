// Paths in the operating system's own form (bytes on Linux, UTF-16 on
// Windows) for the program's UTF-8 texts.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace talvorine {

// The path that the UTF-8 text `utf8` names.
inline std::filesystem::path path_from_utf8(std::string_view utf8) {
  return std::filesystem::path(std::u8string_view(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size()));
}

// The UTF-8 text of `path`.
inline std::string utf8_of(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

}  // namespace talvorine

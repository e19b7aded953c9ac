/*
 * Picks the model folder from the environment, and joins, derives and checks paths through UTF-8
 * filesystem paths.
 */
#include "models/model_paths.h"

#include <filesystem>
#include <system_error>

#include "platform/native_path.h"
#include "platform/process.h"

namespace talvorine {

std::string model_root() {
  std::string v = environment_value(kModelRootVar).value_or(std::string());
  return v.empty() ? std::string(kModelRoot) : v;
}

std::string join_path(std::string_view base, std::string_view name) {
  return utf8_of(path_from_utf8(base) / path_from_utf8(name));
}

std::string sibling_path(const std::string& path, std::string_view name) {
  const std::filesystem::path p = path_from_utf8(path);
  // A bare root such as "/" is its own parent, so it falls back to "." like the empty path.
  if (p.empty() || (p.has_root_path() && !p.has_relative_path())) return join_path(".", name);
  return join_path(utf8_of(p.parent_path()), name);
}

bool path_exists(const std::string& path) {
  std::error_code ec;
  // Passing ec keeps permission or I/O failures from throwing; they report false.
  return std::filesystem::exists(path_from_utf8(path), ec) && !ec;
}

}  // namespace talvorine

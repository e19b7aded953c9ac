#include "models/model_paths.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace talvorine {

std::string model_root() {
  const char* v = std::getenv(kModelRootVar);
  return v != nullptr && *v != '\0' ? std::string(v) : std::string(kModelRoot);
}

std::string join_path(std::string_view base, std::string_view name) {
  std::string out(base);
  if (!out.empty() && out.back() != '/') out += '/';
  out += name;
  return out;
}

std::string sibling_path(const std::string& path, std::string_view name) {
  const std::filesystem::path p(path);
  if (p.empty() || (p.has_root_path() && !p.has_relative_path())) return join_path(".", name);
  return join_path(p.parent_path().string(), name);
}

bool path_exists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::exists(path, ec) && !ec;
}

}  // namespace talvorine

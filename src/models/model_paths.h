// Paths of model files.
#pragma once

#include <string>
#include <string_view>

namespace talvorine {

// The folder that holds the local models. Kept as written: on Linux it is a
// path relative to the working directory.
inline constexpr std::string_view kModelRoot = "C:/AI_Models";

// `base` joined with `name` by the platform's rule ("/" unless `base` is
// empty or already ends in one).
std::string join_path(std::string_view base, std::string_view name);

// The file `name` in the directory of `path`: the parent of "m/model.onnx"
// is "m", of "model.onnx" the empty path (so the result is `name` itself);
// a path without any parent (empty, or a root) stands for ".".
std::string sibling_path(const std::string& path, std::string_view name);

// Whether anything (a file, a directory) exists at `path`; a path whose
// metadata cannot be read counts as missing.
bool path_exists(const std::string& path);

}  // namespace talvorine

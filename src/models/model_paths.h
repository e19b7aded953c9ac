// Paths of model files.
#pragma once

#include <string>
#include <string_view>

namespace talvorine {

// The folder that holds the local models. Kept as written: on Linux it is a
// path relative to the working directory.
inline constexpr std::string_view kModelRoot = "C:/AI_Models";

// The variable that names another model folder (an installed command runs
// from any directory).
inline constexpr const char* kModelRootVar = "TALVORINE_MODEL_ROOT";

// The value of kModelRootVar when it is set and not empty, else kModelRoot.
std::string model_root();

// `base` joined with `name` by the platform's rule: a slash on Linux, a
// backslash on Windows, unless `base` is empty or already ends in a separator
// ("C:/AI_Models" and "qwen2-vl-2b" make 'C:/AI_Models\qwen2-vl-2b' on Windows).
std::string join_path(std::string_view base, std::string_view name);

// The file `name` in the directory of `path`: the parent of "m/model.onnx"
// is "m", of "model.onnx" the empty path (so the result is `name` itself);
// a path without any parent (empty, or a root) stands for ".".
std::string sibling_path(const std::string& path, std::string_view name);

// Whether anything (a file, a directory) exists at `path`; a path whose
// metadata cannot be read counts as missing.
bool path_exists(const std::string& path);

}  // namespace talvorine

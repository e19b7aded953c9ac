// Shared plumbing for building tokenizer components from their JSON
// definitions: the component type tag and the error for unsupported ones.
#pragma once

#include <string>
#include <string_view>

#include "tokenizer/json.h"

namespace talvorine::tok {

// Definitions nest (Sequence inside Sequence); deeper nesting is refused.
constexpr int kMaxComponentDepth = 16;

// The "type" field of a component definition.
const std::string& component_type(const Json& def, std::string_view kind);
[[noreturn]] void unsupported(std::string_view kind, std::string_view type);
void check_depth(int depth, std::string_view kind);

}  // namespace talvorine::tok

/*
 * Small helpers that throw Error with messages prefixed by the component kind.
 */
#include "tokenizer/component.h"

#include "platform/error.h"
#include "platform/format.h"

namespace talvorine::tok {

const std::string& component_type(const Json& def, std::string_view kind) {
  if (!def.is_object()) throw Error(fmt("{} definition must be an object", kind));
  return required(def, "type", kind).as_string(fmt("{} type", kind));
}

void unsupported(std::string_view kind, std::string_view type) {
  throw Error(fmt("unsupported {}: {}", kind, quoted_excerpt(type)));
}

// A depth of exactly 16 still passes; only a greater depth is refused.
void check_depth(int depth, std::string_view kind) {
  if (depth > kMaxComponentDepth) throw Error(fmt("{} definition nested too deeply", kind));
}

}  // namespace talvorine::tok

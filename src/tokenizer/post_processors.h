// Post-processors: add the special tokens around the encoded sequence(s).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "tokenizer/json.h"

namespace talvorine::tok {

// The ids of one sequence, or of one special-token insert.
using Ids = std::vector<std::uint32_t>;

class PostProcessor {
 public:
  virtual ~PostProcessor() = default;
  // How many ids `process` adds for one sequence or a pair.
  virtual std::size_t added_tokens(bool pair) const = 0;
  // Rewrites the list of parts (one or two sequences on input); the caller
  // concatenates the resulting parts.
  virtual void process(std::vector<Ids>& parts, bool add_special_tokens) const = 0;
};

// TemplateProcessing, RobertaProcessing, BertProcessing, ByteLevel and
// Sequence; anything else throws naming the type.
std::unique_ptr<PostProcessor> make_post_processor(const Json& def, int depth = 0);

}  // namespace talvorine::tok

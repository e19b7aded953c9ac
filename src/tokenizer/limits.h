// Truncation and padding settings of a tokenizer definition, applied to the
// ids of one encoding.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "tokenizer/json.h"
#include "tokenizer/post_processors.h"

namespace talvorine::tok {

enum class Side { Left, Right };

struct Truncation {
  enum class Strategy { LongestFirst, OnlyFirst, OnlySecond };
  std::size_t max_length = 0;
  Strategy strategy = Strategy::LongestFirst;
  Side direction = Side::Right;

  static std::optional<Truncation> from_json(const Json* def);
  // Shortens the sequence(s) so that together they hold at most `max_length`.
  void apply(std::vector<Ids>& parts, std::size_t max_length) const;
};

struct Padding {
  std::optional<std::size_t> fixed_length;  // none: pad to the encoding's own length
  std::size_t multiple_of = 0;
  Side direction = Side::Right;
  std::uint32_t pad_id = 0;

  static std::optional<Padding> from_json(const Json* def);
  void apply(std::vector<std::uint32_t>& ids, std::vector<std::uint32_t>& mask) const;
};

}  // namespace talvorine::tok

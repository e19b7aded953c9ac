// One document ranked against a query: its text and relevance score.
#pragma once

#include <string>

namespace talvorine {

struct ScoredChunk {
  std::string text;
  float score = 0.0F;

  bool operator==(const ScoredChunk&) const = default;
};

}  // namespace talvorine

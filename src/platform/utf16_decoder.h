// UTF-16 text that arrives in pieces (the reads of a Windows console) as
// UTF-8. A surrogate pair split between two pieces is joined. A surrogate
// without its partner keeps its own three-byte form, which is not valid
// UTF-8, so that text that was not Unicode is still seen as such.
#pragma once

#include <string>
#include <string_view>

namespace talvorine {

class Utf16Decoder {
 public:
  // Appends the UTF-8 of `units` to `out`; a high surrogate at the end waits
  // for the next piece.
  void decode(std::u16string_view units, std::string& out);
  // The text has ended: a high surrogate still waiting is appended alone.
  void finish(std::string& out);

 private:
  char16_t pending_ = 0;  // a high surrogate, or 0
};

}  // namespace talvorine

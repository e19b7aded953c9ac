// Loads arbitrary bytes as a tokenizer.json definition; when it loads, encodes
// and decodes a little text with it.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/error.h"
#include "tokenizer/tokenizer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view json(reinterpret_cast<const char*>(data), size);
  try {
    talvorine::Tokenizer tok = talvorine::Tokenizer::from_json(json);
    try {
      auto enc = tok.encode("Hello, world! ₹1,23,456 <s>  नमस्ते 🚀\r\n\t x</s></s>y");
      tok.decode(enc.ids, false);
      tok.decode(enc.ids, true);
      tok.encode_pair("a b", "c d");
      tok.decode({0, 1, 2, 3, 4294967295u});
    } catch (const talvorine::Error&) {
    }
  } catch (const talvorine::Error&) {
  }
  return 0;
}

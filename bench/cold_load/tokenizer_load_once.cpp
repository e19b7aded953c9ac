// Loads one tokenizer definition and exits: the whole run is one cold load,
// for fresh-process timings (tools/tokenizer/cold_load.sh) and peak memory
// (tools/tokenizer/failed_load_peak.sh). Prints the time the load itself took,
// or the error.
// usage: tokenizer_load_once <tokenizer.json> | <vocab.json> <merges.txt>
#include <chrono>
#include <cstdio>

#include "platform/error.h"
#include "tokenizer/tokenizer.h"

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: %s <tokenizer.json> | <vocab.json> <merges.txt>\n", argv[0]);
    return 2;
  }
  try {
    auto start = std::chrono::steady_clock::now();
    talvorine::Tokenizer tok =
        argc == 2 ? talvorine::Tokenizer::from_file(argv[1]) : talvorine::Tokenizer::from_bpe_files(argv[1], argv[2]);
    std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    std::printf("load: %.1f ms\n", took.count());
    return tok.token_to_id("a") ? 0 : 1;
  } catch (const talvorine::Error& e) {
    std::fprintf(stderr, "%s\n", e.one_line().c_str());
    return 1;
  }
}

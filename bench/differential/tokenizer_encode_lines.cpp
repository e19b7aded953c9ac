// Encodes texts with tokenizer definitions, one job per input line, for the
// differential comparison with the reference library
// (tools/tokenizer/differential.mjs). A plain program, not a benchmark.
//
// stdin, one JSON object a line:
//   {"definition": "<tokenizer.json text>", "texts": ["...", ...], "decode": [[ids], ...]}
// stdout, one line for each, written as soon as it is done:
//   {"load_error": "..."} or
//   {"encodings": [{"ids": [...], "mask": [...]} | {"error": "..."}, ...],
//    "decodes": [[with special tokens, without] | {"error": "..."}, ...]}
#include <cstdio>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/error.h"
#include "tokenizer/tokenizer.h"

namespace {

using nlohmann::json;

json run(const json& job) {
  std::optional<talvorine::Tokenizer> tok;
  try {
    tok = talvorine::Tokenizer::from_json(job.at("definition").get<std::string>());
  } catch (const talvorine::Error& e) {
    return json{{"load_error", e.one_line()}};
  }
  json encodings = json::array();
  for (const json& text : job.at("texts")) {
    try {
      talvorine::Encoding enc = tok->encode(text.get<std::string>());
      encodings.push_back(json{{"ids", enc.ids}, {"mask", enc.attention_mask}});
    } catch (const talvorine::Error& e) {
      encodings.push_back(json{{"error", e.one_line()}});
    }
  }
  json decodes = json::array();
  if (const auto it = job.find("decode"); it != job.end()) {
    for (const json& ids : *it) {
      try {
        auto list = ids.get<std::vector<std::uint32_t>>();
        decodes.push_back(json::array({tok->decode(list, false), tok->decode(list, true)}));
      } catch (const talvorine::Error& e) {
        decodes.push_back(json{{"error", e.one_line()}});
      }
    }
  }
  return json{{"encodings", std::move(encodings)}, {"decodes", std::move(decodes)}};
}

}  // namespace

int main() {
  std::ios::sync_with_stdio(false);
  std::string line;
  while (std::getline(std::cin, line)) {
    if (line.empty()) continue;
    std::string out = run(json::parse(line)).dump(-1, ' ', false, json::error_handler_t::replace);
    out += '\n';
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fflush(stdout);
  }
  return 0;
}

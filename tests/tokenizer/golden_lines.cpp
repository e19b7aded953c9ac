/*
 * Reads one golden file, parsing each line as a JSON value; a file that cannot be opened fails the
 * calling test and gives an empty vector.
 */
#include "golden_lines.h"

#include <gtest/gtest.h>

#include <fstream>

namespace talvorine::test {

std::vector<nlohmann::json> golden_lines(const std::string& name) {
  const std::string path = std::string(TALVORINE_GOLDEN_DIR) + "/tokenizer/" + name + ".jsonl";
  std::ifstream in(path);
  std::vector<nlohmann::json> lines;
  if (!in) {
    ADD_FAILURE() << "cannot read " << path;
    return lines;
  }
  for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
  return lines;
}

}  // namespace talvorine::test

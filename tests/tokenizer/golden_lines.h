// The reference implementation's goldens under tests/golden/tokenizer: one
// JSON object a line.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace talvorine::test {

// Each line of tests/golden/tokenizer/<name>.jsonl, parsed. A file that
// cannot be read fails the calling test and gives no lines.
std::vector<nlohmann::json> golden_lines(const std::string& name);

}  // namespace talvorine::test

#include "support/golden.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string_view>

#include "support/process.h"

namespace talvorine::testing {
namespace {

std::string golden_path(const std::string& name) { return std::string(TALVORINE_GOLDEN_DIR) + "/" + name; }

bool update_mode() {
  const char* value = std::getenv("TALVORINE_UPDATE_GOLDENS");
  return value != nullptr && std::string_view(value) == "1";
}

// The 1-based line on which the golden and the output first differ, and that line of each.
struct Difference {
  std::size_t line = 1;
  std::string want;
  std::string got;
};

std::string line_at(const std::string& text, std::size_t start) {
  if (start >= text.size()) return "<end of text>";
  const std::size_t end = text.find('\n', start);
  return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

Difference first_difference(const std::string& want, const std::string& got) {
  Difference d;
  std::size_t line_start = 0;
  for (std::size_t i = 0; i < want.size() && i < got.size() && want[i] == got[i]; ++i) {
    if (want[i] == '\n') {
      ++d.line;
      line_start = i + 1;
    }
  }
  d.want = line_at(want, line_start);
  d.got = line_at(got, line_start);
  return d;
}

}  // namespace

std::optional<std::string> read_golden(const std::string& name) {
  const std::string path = golden_path(name);
  if (!std::filesystem::exists(path)) return std::nullopt;
  return read_file(path);
}

::testing::AssertionResult matches_golden(const std::string& name, const std::string& actual) {
  const std::string path = golden_path(name);
  if (update_mode()) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << actual;
    out.close();
    if (!out) return ::testing::AssertionFailure() << "cannot write " << path;
    return ::testing::AssertionSuccess();
  }
  const std::optional<std::string> want = read_golden(name);
  if (!want) {
    return ::testing::AssertionFailure() << "missing golden file " << path << " (TALVORINE_UPDATE_GOLDENS=1 writes it)";
  }
  if (*want == actual) return ::testing::AssertionSuccess();
  const Difference d = first_difference(*want, actual);
  return ::testing::AssertionFailure() << "output differs from " << path << " at line " << d.line << "\n  golden: \""
                                       << d.want << "\"\n  actual: \"" << d.got << "\"\n(" << want->size()
                                       << " bytes expected, " << actual.size()
                                       << " printed; TALVORINE_UPDATE_GOLDENS=1 rewrites the file)";
}

}  // namespace talvorine::testing

/*
 * Compares a program's printed output with golden files under TALVORINE_GOLDEN_DIR, or overwrites
 * them when TALVORINE_UPDATE_GOLDENS is exactly "1". On a mismatch it reports the first differing
 * line of each text. The other helpers shape output before that comparison: masking values that
 * change between runs, rewriting Linux output into its Windows form, and dropping a library's
 * stray line from standard error.
 */
#include "support/golden.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string_view>

#include "support/process.h"
#include "support/test_system.h"

namespace talvorine::testing {
namespace {

std::string golden_path(const std::string& name) { return std::string(TALVORINE_GOLDEN_DIR) + "/" + name; }

bool update_mode() {
  const char* value = std::getenv("TALVORINE_UPDATE_GOLDENS");
  // Any other value, including "0" or an empty one, leaves update mode off.
  return value != nullptr && std::string_view(value) == "1";
}

// The 1-based line on which the golden and the output first differ, and that line of each.
struct Difference {
  std::size_t line = 1;
  std::string want;
  std::string got;
};

std::string line_at(const std::string& text, std::size_t start) {
  // A text that ends before the line begins, such as the shorter of the two, shows as "<end of
  // text>".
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

// Each path in `text` that starts with `root` and a slash, up to a blank, a
// quote or a line break, with its separators after the root made
// backslashes; a path inside double quotes with each backslash then doubled.
std::string with_backslash_joins(std::string text, std::string_view root) {
  const std::string start = std::string(root) + "/";
  for (std::size_t at = text.find(start); at != std::string::npos; at = text.find(start, at)) {
    // The path ends at the first blank, line feed or quote of either kind after the root, or at
    // the end of the text.
    std::size_t end = text.find_first_of(" \n\"'", at + root.size());
    if (end == std::string::npos) end = text.size();
    std::string path = text.substr(at, end - at);
    // Slashes inside the root are kept, so "C:/AI_Models/x/y" becomes "C:/AI_Models\x\y".
    std::replace(path.begin() + static_cast<std::ptrdiff_t>(root.size()), path.end(), '/', '\\');
    // Only a double quote just before the path triggers doubling, giving "C:/AI_Models\\x\\y"
    // inside quoted text.
    if (at > 0 && text[at - 1] == '"') {
      std::string doubled;
      for (char c : path) doubled += c == '\\' ? std::string(2, c) : std::string(1, c);
      path = doubled;
    }
    text.replace(at, end - at, path);
    // Resuming the search after the replacement keeps find from matching inside the text just
    // written.
    at += path.size();
  }
  return text;
}

// Replaces, after every `marker`, the text up to the first of `stop_chars`.
std::string mask_after(std::string text, std::string_view marker, std::string_view stop_chars, std::string_view mask) {
  for (std::size_t at = text.find(marker); at != std::string::npos; at = text.find(marker, at)) {
    at += marker.size();
    const std::size_t end = text.find_first_of(stop_chars, at);
    // When no stop character follows, end is npos and the replacement runs to the end of the text.
    text.replace(at, end - at, mask);
  }
  return text;
}

}  // namespace

std::string masked(const std::string& demo_out) {
  // The durations end at a blank; the id's milliseconds end at a blank or a line break.
  std::string text = mask_after(demo_out, "Triaged in ", " ", "{duration}");
  text = mask_after(text, "Generated in ", " ", "{duration}");
  return mask_after(text, "ALPHA_DIXON_", " \n", "{ms}");
}

std::string as_printed_here(std::string linux_text, std::string_view model_root) {
  if (!kOnWindows) return linux_text;
  const std::string_view usage = "Usage: talvorine-terminal";
  for (std::size_t at = linux_text.find(usage); at != std::string::npos; at = linux_text.find(usage, at)) {
    at += usage.size();
    // The next search starts at the inserted ".exe", so the same usage line is not matched twice.
    linux_text.insert(at, ".exe");
  }
  return with_backslash_joins(std::move(linux_text), model_root);
}

std::string without_library_noise(std::string err) {
  if (!kOnWindows) return err;
  // The runtime writes the line with a carriage return before its line feed.
  for (std::string_view line : {"Failed to create DXGI factory.\r\n", "Failed to create DXGI factory.\n"}) {
    for (std::size_t at = err.find(line); at != std::string::npos; at = err.find(line, at)) {
      // Only whole lines are removed: a match that starts mid-line is skipped, and after an erase
      // the search resumes at the same offset to catch copies that follow one another.
      if (at == 0 || err[at - 1] == '\n') {
        err.erase(at, line.size());
      } else {
        at += line.size();
      }
    }
  }
  return err;
}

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
    // The stream's state after close shows whether opening or writing failed.
    if (!out) return ::testing::AssertionFailure() << "cannot write " << path;
    return ::testing::AssertionSuccess();
  }
  const std::optional<std::string> want = read_golden(name);
  if (!want) {
    // In compare mode an absent golden fails rather than passing, and the message names the
    // variable that writes it.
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

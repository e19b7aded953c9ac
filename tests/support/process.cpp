/*
 * Shared, platform-independent pieces of the child-process harness: the merge of this process's
 * environment with a test's changes, and a whole-file reader.
 */
#include "support/process.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

#include "support/child_environment.h"

namespace talvorine::testing {

// Each "NAME=value" entry is split at its first '=', and the search starts at index 1 so that a
// name beginning with '=' keeps that sign. Entries without '=' are dropped. When names_ignore_case
// is set, the map compares names with a-z folded to A-Z, so "Path" and "PATH" become one key. The
// result comes out sorted by folded name.
std::vector<std::string> child_environment(const std::vector<std::string>& current, const RunOptions& o,
                                           bool names_ignore_case) {
  auto fold = [&](unsigned char c) { return names_ignore_case && c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; };
  auto less = [&](const std::string& a, const std::string& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [&](char x, char y) { return fold(x) < fold(y); });
  };
  std::map<std::string, std::string, decltype(less)> vars(less);
  for (const std::string& kv : current) {
    auto eq = kv.find('=', 1);
    if (eq == std::string::npos) continue;
    vars[kv.substr(0, eq)] = kv.substr(eq + 1);
  }
  // The colour variables are dropped before o.env is applied, so a test can still set them again.
  if (o.clear_colour_env) {
    for (const char* n : {"CLICOLOR", "CLICOLOR_FORCE", "NO_COLOR"}) vars.erase(n);
  }
  for (const auto& [k, v] : o.env) {
    if (v) {
      // operator[] would keep the old key's spelling. For example, with names_ignore_case, the
      // current "Path=a" plus env {"PATH": "b"} gives "PATH=b".
      vars.erase(k);  // a new spelling of a name replaces the old one
      vars.emplace(k, *v);
    } else {
      vars.erase(k);
    }
  }
  std::vector<std::string> out;
  for (const auto& [k, v] : vars) out.push_back(k + "=" + v);
  return out;
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened throws; an empty file gives an empty string.
  if (!in) throw std::runtime_error("cannot read " + path);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace talvorine::testing

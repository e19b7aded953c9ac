/*
 * Fills in each added-token entry of a JSON list with the members it lacks, working on the text
 * without parsing it. complete_added_tokens copies the list one character at a time, tracking
 * whether it is inside a string and how deep in brackets it is. When an object that sits directly
 * in the list closes, missing_members receives that entry's text and returns the absent defaults,
 * which are written just before its "}".
 */
#include "complete_added_tokens.h"

namespace talvorine::test {
namespace {

// The members that the entry `object` (from its "{" up to its "}") lacks, each after ", ".
std::string missing_members(std::string_view object, std::string_view omit) {
  // Only the exact spelling with one space after the colon counts, so "special":true keeps
  // "normalized" defaulting to true.
  const bool special = object.find(R"("special": true)") != std::string_view::npos;
  const std::pair<std::string_view, std::string_view> defaults[] = {
      {"id", "0"},         {"special", "false"}, {"single_word", "false"},
      {"lstrip", "false"}, {"rstrip", "false"},  {"normalized", special ? "false" : "true"}};
  // True for an entry with nothing but spaces or newlines after its "{", so the first added member
  // gets no leading ", ".
  bool first = object.find_first_not_of(" \n{") == std::string_view::npos;
  std::string out;
  for (const auto& [name, value] : defaults) {
    std::string key = "\"" + std::string(name) + "\":";
    // The key is sought anywhere in the entry's text, and `omit` lets a test leave a member out on
    // purpose.
    if (name == omit || object.find(key) != std::string_view::npos) continue;
    out += first ? "" : ", ";
    out += key + " " + std::string(value);
    first = false;
  }
  return out;
}

}  // namespace

std::string complete_added_tokens(std::string_view list, std::string_view omit) {
  std::string out;
  out.reserve(list.size());
  int depth = 0;
  bool in_string = false;
  std::size_t object_start = 0;  // of the entry being read
  for (std::size_t i = 0; i < list.size(); ++i) {
    const char c = list[i];
    if (in_string) {
      // An escaped character is copied together with its backslash, so an escaped quote does not
      // end the string.
      if (c == '\\' && i + 1 < list.size()) out += list[i++];
      if (c == '"') in_string = false;
      out += list[i];
      continue;
    }
    if (c == '"') {
      in_string = true;
    } else if (c == '{' || c == '[') {
      if (++depth == 2 && c == '{') object_start = i;
    } else if (c == '}' || c == ']') {
      // Depth 2 is an object directly inside the list; nested objects are copied as they are.
      if (depth-- == 2 && c == '}') out += missing_members(list.substr(object_start, i - object_start), omit);
    }
    out += c;
  }
  return out;
}

}  // namespace talvorine::test

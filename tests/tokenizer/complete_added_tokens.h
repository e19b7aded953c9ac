// Added-token lists for tests, written with only the members a case is about.
#pragma once

#include <string>
#include <string_view>

namespace talvorine::test {

// The list with each entry given the members it lacks, but `omit`: "id": 0,
// false flags, and "normalized" true unless the entry is special.
std::string complete_added_tokens(std::string_view list, std::string_view omit = "");

}  // namespace talvorine::test

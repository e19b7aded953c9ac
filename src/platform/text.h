// UTF-8 validation and Unicode-aware trimming and case mapping (ICU, root locale).
#pragma once

#include <string>
#include <string_view>

namespace talvorine {

bool is_valid_utf8(std::string_view bytes);

// Full Unicode case mapping ("İ" lowers to "i̇", "ß" uppers to "SS", final sigma).
// Input must be valid UTF-8.
std::string to_lower(std::string_view text);
std::string to_upper(std::string_view text);

// Strip leading/trailing characters with the White_Space property.
std::string_view trim(std::string_view text);
std::string_view trim_start(std::string_view text);
std::string_view trim_end(std::string_view text);

}  // namespace talvorine

// The byte-to-character table of byte-level BPE: every byte gets a printable
// code point, so that any byte string becomes a string of visible characters.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace talvorine::tok {

// UTF-8 form of the character that stands for each byte.
const std::array<std::string, 256>& byte_to_char();
// The byte a character stands for, if any.
std::optional<std::uint8_t> char_to_byte(char32_t c);

// Maps every byte of `bytes` to its character.
std::string bytes_to_chars(std::string_view bytes);

}  // namespace talvorine::tok

#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zarvek::console
{
/** Well-formed UTF-8 of the text: every byte sequence that is not a complete,
    shortest-form encoding of a scalar value becomes U+FFFD. */
std::string sanitiseUtf8 (std::string_view text);

/** The longest prefix of well-formed UTF-8 text that fits in maxBytes without
    cutting a character. */
std::string_view utf8Prefix (std::string_view text, std::size_t maxBytes);

/** Writes the name into a directory slot's 160-byte field: at most 159 bytes of
    UTF-8 cut at a character boundary, then zeros to the end of the field. */
void writeStripName (std::uint8_t* field, std::string_view utf8);

/** The name in a 160-byte field as well-formed UTF-8. Reads nothing beyond the
    field, stops at its first zero (or after 159 bytes when another process left
    none) and repairs bytes that are not UTF-8. */
std::string readStripName (const std::uint8_t* field);
} // namespace zarvek::console

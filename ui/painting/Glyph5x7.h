#pragma once

#include <array>
#include <cstdint>

namespace zarvek
{
/** One character of the 5 x 7 dot-matrix font: seven rows, top first; in each
    row bit 4 is the leftmost dot and bit 0 the rightmost. */
using Glyph = std::array<std::uint8_t, 7>;

/** The glyph of "-", "/", a digit, ":" or a capital letter; every other code
    (lower case and the space included) gives an empty glyph. */
Glyph glyph5x7 (char code);
} // namespace zarvek

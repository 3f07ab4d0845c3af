/*
 * Compares the glyphs that glyph5x7 returns with fixed tables and then sweeps all byte values. A
 * glyph is a set of rows with five dots each, held in the low bits, and a code without a drawing
 * gives an empty glyph, not an error. The sweep guards the table as a whole, since a stray bit or
 * an additional character would pass the single comparisons.
 */
#include "ui/painting/Glyph5x7.h"

#include <gtest/gtest.h>

namespace
{
using zarvek::Glyph;
using zarvek::glyph5x7;

TEST (Glyph5x7, DigitZeroCarriesItsSlash)
{
    const Glyph zero { 0x0e, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0e };
    EXPECT_EQ (glyph5x7 ('0'), zero);
}

TEST (Glyph5x7, LettersAndSignsComeFromTheTable)
{
    struct Row
    {
        char code;
        Glyph glyph;
    };
    for (const auto& row : { Row { 'A', { 0x0e, 0x11, 0x11, 0x1f, 0x11, 0x11, 0x11 } },
                             Row { 'M', { 0x11, 0x1b, 0x15, 0x15, 0x11, 0x11, 0x11 } },
                             Row { 'Q', { 0x0e, 0x11, 0x11, 0x11, 0x15, 0x12, 0x0d } },
                             Row { 'Z', { 0x1f, 0x01, 0x02, 0x04, 0x08, 0x10, 0x1f } },
                             Row { '9', { 0x0e, 0x11, 0x11, 0x0f, 0x01, 0x01, 0x0e } },
                             Row { '-', { 0x00, 0x00, 0x00, 0x1f, 0x00, 0x00, 0x00 } },
                             Row { '/', { 0x01, 0x02, 0x02, 0x04, 0x08, 0x08, 0x10 } },
                             Row { ':', { 0x00, 0x04, 0x04, 0x00, 0x04, 0x04, 0x00 } } })
        EXPECT_EQ (glyph5x7 (row.code), row.glyph) << row.code;
}

TEST (Glyph5x7, EveryOtherCodeIsEmpty)
{
    const Glyph empty {};
    // '@' and '[' are the ASCII neighbours of 'A' and 'Z', so they catch a range check that is off
    // by one. The last code is negative where char is signed and must not be used as an index as
    // it stands.
    for (const char code : { 'a', ' ', '.', '@', '[', '\0', static_cast<char> (0xc4) })
        EXPECT_EQ (glyph5x7 (code), empty) << static_cast<int> (code);
}

TEST (Glyph5x7, ThirtyNineCharactersHaveDots)
{
    int drawn = 0;
    // Counts in int, because a char could not reach 256 and the loop would not end; the cast then
    // gives each byte value once.
    for (int code = 0; code < 256; ++code)
    {
        const auto glyph = glyph5x7 (static_cast<char> (code));
        bool any = false;
        for (const auto row : glyph)
        {
            EXPECT_EQ (row & ~0x1f, 0) << "only the five low bits are dots, code " << code;
            any = any || row != 0;
        }
        drawn += any ? 1 : 0;
    }
    // Twenty-six capitals, ten digits and the signs '-', '/' and ':' add up to 39.
    EXPECT_EQ (drawn, 39);
}
} // namespace

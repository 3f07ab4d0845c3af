/*
 * Checks how a strip name is written to and read from a fixed 160-byte field. The writing tests
 * look at the raw bytes through fieldText, and the reading tests put raw bytes into the field
 * themselves, so an error in one direction cannot hide behind the same error in the other. Each
 * test has its own field and shares no state.
 */
#include "console/StripName.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

namespace
{
using namespace zarvek::console;

constexpr std::size_t fieldBytes = 160;
using Field = std::array<std::uint8_t, fieldBytes>;

// The length search stops at the field's end, so a field without a terminator gives 160 characters
// instead of a read past it.
std::string fieldText (const Field& field)
{
    return std::string (reinterpret_cast<const char*> (field.data()), strnlen (reinterpret_cast<const char*> (field.data()), fieldBytes));
}

TEST (StripName, IsStoredWhole_WhenItFits)
{
    Field field;
    // Starting from non-zero bytes shows that the writer itself clears bytes 7 to 159.
    field.fill (0xAA);
    writeStripName (field.data(), "Kick In");

    EXPECT_EQ (fieldText (field), "Kick In");
    for (std::size_t i = 7; i < fieldBytes; ++i)
        ASSERT_EQ (field[i], 0) << "byte " << i;
}

TEST (StripName, IsCutToTheFieldAtACharacterBoundary)
{
    struct Case
    {
        const char* what;
        std::string name;
        std::size_t storedBytes;
    };

    const std::string euro = "\xE2\x82\xAC"; // three bytes
    // The last byte is kept for the terminator, which leaves 159. 157 + 3 bytes would need 160, so
    // the whole character goes; 156 + 3 just fits; two-byte characters stop at 79, or 158 bytes.
    const Case cases[] = {
        { "300 ASCII characters", std::string (300, 'a'), 159 },
        { "a three-byte character across byte 159", std::string (157, 'a') + euro, 157 },
        { "a three-byte character ending on byte 159", std::string (156, 'a') + euro, 159 },
        { "two-byte characters only", [] { std::string s; for (int i = 0; i < 100; ++i) s += "\xC3\xA9"; return s; }(), 158 },
    };

    for (const auto& c : cases)
    {
        Field field {};
        writeStripName (field.data(), c.name);
        EXPECT_EQ (fieldText (field), c.name.substr (0, c.storedBytes)) << c.what;
        EXPECT_EQ (field[159], 0) << c.what;
    }
}

TEST (StripName, ReadsNoFurtherThanItsFieldAndRepairsWhatIsNotUtf8)
{
    struct Case
    {
        const char* what;
        std::string bytes;
        std::string expected;
    };

    const std::string replacement = "\xEF\xBF\xBD";
    // Each byte that belongs to no well-formed character becomes one replacement, so a cut
    // "\xE2\x82" gives two. The literal "A\x80" "B" is split because the B would otherwise count
    // as a hex digit of the escape.
    const Case cases[] = {
        { "plain", "Vox", "Vox" },
        { "well-formed multi-byte", "Caf\xC3\xA9 \xF0\x9F\x8E\xB8", "Caf\xC3\xA9 \xF0\x9F\x8E\xB8" },
        { "a lone continuation byte", "A\x80" "B", "A" + replacement + "B" },
        { "an overlong encoding", "\xC0\xAF", replacement + replacement },
        { "an encoded surrogate", "\xED\xA0\x80", replacement + replacement + replacement },
        { "beyond U+10FFFF", "\xF4\x90\x80\x80", replacement + replacement + replacement + replacement },
        { "a character cut by the end", "ab\xE2\x82", "ab" + replacement + replacement },
    };

    for (const auto& c : cases)
    {
        Field field {};
        std::memcpy (field.data(), c.bytes.data(), c.bytes.size());
        EXPECT_EQ (readStripName (field.data()), c.expected) << c.what;
    }
}

TEST (StripName, WithoutATerminatorReadsAtMost159Bytes)
{
    Field field;
    field.fill ('x');
    EXPECT_EQ (readStripName (field.data()), std::string (159, 'x'));
}

TEST (StripName, NeverWritesMalformedUtf8)
{
    Field field {};
    writeStripName (field.data(), "Bass\xFF");
    EXPECT_EQ (fieldText (field), "Bass\xEF\xBF\xBD");
}
} // namespace

/*
 * Moves names between text and a fixed-size field in shared memory, keeping both ends well-formed
 * UTF-8. Writing stops at the first zero, repairs the text, then trims it to the field. The repair
 * comes before the trimming because a replacement character takes three bytes and can lengthen the
 * text. Reading takes one copy of the field and repairs that.
 */
#include "console/StripName.h"

#include "console/SegmentLayouts.h"

#include <cstring>

namespace zarvek::console
{
namespace
{
    constexpr std::size_t fieldBytes = layout::Directory::stripNameBytes;
    constexpr std::size_t maximumTextBytes = fieldBytes - 1;
    constexpr std::string_view replacementCharacter = "\xEF\xBF\xBD";

    bool isContinuation (unsigned char byte) { return (byte & 0xC0) == 0x80; }

    /** Length of the well-formed sequence at the start of text, or 0 when there is none. */
    std::size_t sequenceLength (std::string_view text)
    {
        // Where char is signed, bytes from 0x80 up would be negative and miss every range test
        // below without this cast.
        const auto byte = [&] (std::size_t i) { return static_cast<unsigned char> (text[i]); };
        const auto lead = byte (0);

        std::size_t length = 0;
        std::uint32_t lowestValue = 0;
        std::uint32_t value = 0;

        if (lead < 0x80)
            return 1;
        // C0 and C1 could only start overlong forms, and leads above F4 only values past U+10FFFF,
        // so they count as malformed.
        if (lead >= 0xC2 && lead <= 0xDF) { length = 2; value = lead & 0x1Fu; lowestValue = 0x80; }
        else if (lead >= 0xE0 && lead <= 0xEF) { length = 3; value = lead & 0x0Fu; lowestValue = 0x800; }
        else if (lead >= 0xF0 && lead <= 0xF4) { length = 4; value = lead & 0x07u; lowestValue = 0x10000; }
        else
            return 0;

        // Must precede the loop, which would otherwise read past the end of a truncated sequence.
        if (text.size() < length)
            return 0;

        for (std::size_t i = 1; i < length; ++i)
        {
            if (! isContinuation (byte (i)))
                return 0;
            // Each continuation byte adds six bits: E2 82 AC gives 0x02, then 0x82, then 0x20AC.
            value = (value << 6) | (byte (i) & 0x3Fu);
        }

        const bool surrogate = value >= 0xD800 && value <= 0xDFFF;
        // E0 80 80 decodes to 0, below 0x800, and is refused as overlong; F4 90 80 80 gives
        // 0x110000 and is refused as too large.
        return (value < lowestValue || value > 0x10FFFF || surrogate) ? 0 : length;
    }
} // namespace

std::string sanitiseUtf8 (std::string_view text)
{
    std::string result;
    result.reserve (text.size());

    while (! text.empty())
    {
        if (const auto length = sequenceLength (text); length > 0)
        {
            result.append (text.substr (0, length));
            text.remove_prefix (length);
        }
        else
        {
            result.append (replacementCharacter);
            // Skipping one byte only keeps a good character behind a broken sequence: E2 82 41
            // becomes two replacement characters and "A".
            text.remove_prefix (1);
        }
    }
    return result;
}

std::string_view utf8Prefix (std::string_view text, std::size_t maxBytes)
{
    if (text.size() <= maxBytes)
        return text;

    auto cut = maxBytes;
    // text[cut] is the first byte left out; if it is a continuation byte, the cut splits a
    // character. With a limit of 159 and a three-byte character starting at 158, the cut moves
    // back to 158.
    while (cut > 0 && isContinuation (static_cast<unsigned char> (text[cut])))
        --cut;
    return text.substr (0, cut);
}

void writeStripName (std::uint8_t* field, std::string_view utf8)
{
    const auto wellFormed = sanitiseUtf8 (utf8.substr (0, utf8.find ('\0')));
    const auto text = utf8Prefix (wellFormed, maximumTextBytes);

    std::memcpy (field, text.data(), text.size());
    // The text is at least one byte shorter than the field, so a terminating zero is always
    // written.
    std::memset (field + text.size(), 0, fieldBytes - text.size());
}

std::string readStripName (const std::uint8_t* field)
{
    // Copied first: the bytes may change under a reader that another process races.
    char copy[fieldBytes];
    std::memcpy (copy, field, fieldBytes);

    const auto* end = static_cast<const char*> (std::memchr (copy, 0, maximumTextBytes));
    const auto length = end != nullptr ? static_cast<std::size_t> (end - copy) : maximumTextBytes;

    // The result can outgrow the field: 159 stray bytes become 477.
    return sanitiseUtf8 (std::string_view (copy, length));
}
} // namespace zarvek::console

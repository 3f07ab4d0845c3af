/*
 * Walks the text from one '<' to the next and decides by the characters behind it what to step
 * over. Each skipping helper returns the position to go on from, or npos when the construct never
 * ends, and npos stops the walk. The depth of open elements is the one thing carried from tag to
 * tag. Size, depth and "<!" declarations lead to a refusal; text that breaks off within the limits
 * passes.
 */
#include "XmlShapeCheck.h"

namespace zarvek
{
namespace
{
    bool startsWith (std::string_view text, std::size_t at, std::string_view prefix)
    {
        // compare() clamps the count to what is left, so a prefix cut off by the end of the text
        // compares unequal. It throws when at lies past the end.
        return text.compare (at, prefix.size(), prefix) == 0;
    }

    /** The position just past the end marker, or npos when it never comes. */
    std::size_t skipPast (std::string_view text, std::size_t from, std::string_view end)
    {
        const auto found = text.find (end, from);
        return found == std::string_view::npos ? found : found + end.size();
    }

    /** The position just past the tag's closing '>', skipping quoted attribute values;
        sets selfClosing for a tag that ends in "/>". */
    std::size_t skipTag (std::string_view text, std::size_t from, bool& selfClosing)
    {
        // The quote that opened the current value, 0 outside one. The same character must close
        // it, so an apostrophe inside double quotes changes nothing.
        char quote = 0;
        for (auto i = from; i < text.size(); ++i)
        {
            const char c = text[i];
            if (quote != 0)
            {
                if (c == quote)
                    quote = 0;
            }
            else if (c == '"' || c == '\'')
            {
                quote = c;
            }
            else if (c == '>')
            {
                // In <a b=">"/> the quoted '>' is passed over, and the last one, with '/' before
                // it, ends a self-closing tag.
                selfClosing = i > from && text[i - 1] == '/';
                return i + 1;
            }
        }
        return std::string_view::npos;
    }
} // namespace

bool hasAcceptableXmlShape (std::string_view text, const XmlShapeLimits& limits)
{
    if (text.size() > limits.maximumBytes)
        return false;

    int depth = 0;
    for (auto at = text.find ('<'); at != std::string_view::npos; at = text.find ('<', at))
    {
        // Comments and CDATA also begin with "<!", so they must be tested before the branch that
        // refuses it.
        if (startsWith (text, at, "<!--"))
            at = skipPast (text, at + 4, "-->");
        else if (startsWith (text, at, "<![CDATA["))
            at = skipPast (text, at + 9, "]]>");
        else if (startsWith (text, at, "<?"))
            at = skipPast (text, at + 2, "?>");
        else if (startsWith (text, at, "<!"))
            return false;
        else if (startsWith (text, at, "</"))
        {
            at = skipPast (text, at + 2, ">");
            --depth;
        }
        else
        {
            bool selfClosing = false;
            at = skipTag (text, at + 1, selfClosing);
            // With a limit of 16, the seventeenth element open at once is refused.
            if (! selfClosing && ++depth > limits.maximumDepth)
                return false;
        }

        if (at == std::string_view::npos)
            break;
    }
    return true;
}
} // namespace zarvek

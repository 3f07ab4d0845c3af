#pragma once

#include <string>

namespace zarvek::test
{
/** A chain of that many elements, each inside the one before: XML nested as deep as asked. */
inline std::string nestedElements (int depth, const std::string& tag = "n")
{
    std::string text;
    for (int level = 0; level < depth; ++level)
        text += "<" + tag + ">";
    for (int level = 0; level < depth; ++level)
        text += "</" + tag + ">";
    return text;
}
} // namespace zarvek::test

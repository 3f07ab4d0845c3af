#pragma once

#include <cctype>
#include <string>

namespace zarvek::test
{
/** A row's description as a test's name: its letters and digits ("PRE Output on its sample" -> "PREOutputonitssample"). */
inline std::string alphanumericNameOf (const std::string& text)
{
    std::string name;
    for (const char c : text)
        if (std::isalnum (static_cast<unsigned char> (c)))
            name += c;
    return name;
}
} // namespace zarvek::test

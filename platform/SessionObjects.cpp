#include "platform/SessionObjects.h"

#include "platform/TestNamespace.h"

#include <unistd.h>

namespace zarvek::platform
{
namespace
{
    constexpr std::string_view sessionScope = "Local\\";
} // namespace

std::string sessionObjectPrefix()
{
    return "zarvek-" + std::to_string (::geteuid()) + "-";
}

std::string sessionObjectName (std::string_view name)
{
    if (name.substr (0, sessionScope.size()) == sessionScope)
        name.remove_prefix (sessionScope.size());

    std::string result = "/" + sessionObjectPrefix();
    if (const auto space = testNamespace(); ! space.empty())
        result += space + "-";

    for (const char c : name)
        result += (c == '/' || c == '\\') ? '_' : c;
    return result;
}
} // namespace zarvek::platform

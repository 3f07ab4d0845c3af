#include "platform/SessionObjects.h"

#include "platform/TestNamespace.h"

namespace zarvek::platform
{
namespace
{
    constexpr std::string_view sessionScope = "Local\\";
} // namespace

std::string sessionObjectName (std::string_view name)
{
    if (name.substr (0, sessionScope.size()) == sessionScope)
        name.remove_prefix (sessionScope.size());

    // One log-on session's namespace; a backslash after it would name another namespace.
    std::string result (sessionScope);
    if (const auto space = testNamespace(); ! space.empty())
        result += space + "-";

    for (const char c : name)
        result += c == '\\' ? '_' : c;
    return result;
}
} // namespace zarvek::platform

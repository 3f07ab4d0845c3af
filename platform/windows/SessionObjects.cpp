#include "platform/SessionObjects.h"

#include <cstdlib>

namespace zarvek::platform
{
namespace
{
    constexpr std::string_view sessionScope = "Local\\";
    constexpr const char* testNamespaceVariable = "ZARVEK_TEST_IPC_NAMESPACE";
    // Kernel object names may be long; this keeps test names readable and bounded.
    constexpr std::size_t maximumNamespaceLength = 40;

    bool isNameCharacter (char c)
    {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    }

    std::string testNamespace()
    {
        const char* value = std::getenv (testNamespaceVariable);
        if (value == nullptr)
            return {};

        std::string result;
        for (const char* c = value; *c != 0 && result.size() < maximumNamespaceLength; ++c)
            result += isNameCharacter (*c) ? *c : '_';
        return result;
    }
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

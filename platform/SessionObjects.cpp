#include "platform/SessionObjects.h"

#include <cstdlib>
#include <unistd.h>

namespace zarvek::platform
{
namespace
{
    constexpr std::string_view sessionScope = "Local\\";
    constexpr std::string_view testNamespaceVariable = "ZARVEK_TEST_IPC_NAMESPACE";
    // Object names must stay well below NAME_MAX with the longest segment name.
    constexpr std::size_t maximumNamespaceLength = 40;

    bool isNameCharacter (char c)
    {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    }

    /** The namespace from the environment, reduced to characters that cannot form a path. */
    std::string testNamespace()
    {
        const char* value = std::getenv (std::string (testNamespaceVariable).c_str());
        if (value == nullptr)
            return {};

        std::string result;
        for (const char* c = value; *c != 0 && result.size() < maximumNamespaceLength; ++c)
            result += isNameCharacter (*c) ? *c : '_';
        return result;
    }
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

#include "platform/TestNamespace.h"

#include <cstdlib>

namespace zarvek::platform
{
namespace
{
    constexpr const char* testNamespaceVariable = "ZARVEK_TEST_IPC_NAMESPACE";
    // Object names must stay well below the systems' limits with the longest segment name.
    constexpr std::size_t maximumNamespaceLength = 40;

    bool isNameCharacter (char c)
    {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    }
} // namespace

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
} // namespace zarvek::platform

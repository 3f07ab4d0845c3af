/*
 * Points an environment variable at a name unique to the test, the process and the instance, and
 * puts the old value back on destruction. Nested scopes must therefore end in reverse order.
 */
#include "support/console/IpcNamespace.h"

#include "platform/Process.h"
#include "support/processes/Environment.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace zarvek::test
{
namespace
{
    constexpr const char* variable = "ZARVEK_TEST_IPC_NAMESPACE";

    std::uint32_t hashOf (const std::string& text)
    {
        // 32-bit FNV-1a: unsigned overflow wraps by design, and the cast in the loop keeps
        // negative chars from being sign-extended.
        std::uint32_t hash = 2166136261u;
        for (const char c : text)
            hash = (hash ^ static_cast<unsigned char> (c)) * 16777619u;
        return hash;
    }

    std::string currentTestName()
    {
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        return info != nullptr ? std::string (info->test_suite_name()) + "." + info->name() : "outside-a-test";
    }
} // namespace

ScopedIpcNamespace::ScopedIpcNamespace()
{
    static std::atomic<int> counter { 0 };

    if (const char* value = std::getenv (variable))
    {
        // Noted apart from the text, since a variable set to nothing differs from one not set.
        hadPrevious = true;
        previous = value;
    }

    // Short, so that it is never cut: a hash of the test's name, the process and a counter.
    char text[48];
    // At most 1 + 8 + 1 + 11 + 1 + 11 = 33 characters, so 48 bytes suffice.
    std::snprintf (text, sizeof (text), "t%08x-%d-%d", hashOf (currentTestName()), static_cast<int> (zarvek::platform::currentProcessId()), ++counter);
    space = text;
    setEnvironment (variable, space.c_str());
}

std::string ScopedIpcNamespace::settingForProgram (int index) const
{
    return std::string (variable) + "=" + space + "-" + std::to_string (index);
}

ScopedIpcNamespace::~ScopedIpcNamespace()
{
    setEnvironment (variable, hadPrevious ? previous.c_str() : nullptr);
}
} // namespace zarvek::test

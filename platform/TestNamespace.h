#pragma once

#include <string>

namespace zarvek::platform
{
/** The private namespace of shared objects a test gives itself with the environment
    variable ZARVEK_TEST_IPC_NAMESPACE, reduced to characters that can form neither
    a path nor another namespace, and bounded; empty when the variable is not set. */
std::string testNamespace();
} // namespace zarvek::platform
